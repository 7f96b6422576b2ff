// The installer's resource table (the test variant, which adds one "DOC" resource).

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/desktop/Resources.h"
#include "setup/Installer.h"

namespace {

using desktop::ThisModule;

// Collects every name the module lists for one resource type, in listing order; the step returns
// true so the walk runs to the end.
std::vector<std::string> NamesOf(std::string_view type) {
    std::vector<std::string> names;
    ThisModule().EnumNames(type, [&](const desktop::ResourceModule&, std::string_view, std::string_view name) {
        names.emplace_back(name);
        return true;
    });
    return names;
}

// The type matches regardless of case ("inifiles"), names come back in upper case, and a type with
// no entries gives an empty list.
TEST(ResourceTable, EnumeratesEachTypeWithNamesInUpperCase) {
    EXPECT_EQ(NamesOf("CABFiles"), (std::vector<std::string>{"HERONWAY.PPC300_2577.CAB", "HERONWAY.PPC300_4000.CAB"}));
    EXPECT_EQ(NamesOf("inifiles"), (std::vector<std::string>{"ZEP.INI"}));
    EXPECT_EQ(NamesOf("DOC"), (std::vector<std::string>{"READ_ME_FIRST.TXT"}));
    EXPECT_TRUE(NamesOf("RCDATA").empty());
}

TEST(ResourceTable, EnumerationStopsWhenTheStepSaysSo) {
    int calls = 0;
    // When the first step returns false, the walk ends at once and EnumNames reports it as not
    // completed.
    const bool completed = ThisModule().EnumNames(kPackageType, [&](const auto&, auto, auto) {
        ++calls;
        return false;
    });
    EXPECT_FALSE(completed);
    EXPECT_EQ(calls, 1);
}

TEST(ResourceTable, LookupIgnoresCase) {
    // A mixed-case name and type find the same entry as the upper-case spelling, and a name under
    // the wrong type finds nothing.
    const desktop::ResourceEntry* mixed = ThisModule().Find("Heronway.PPC300_2577.CAB", "CabFiles");
    ASSERT_NE(mixed, nullptr);
    EXPECT_EQ(mixed, ThisModule().Find("HERONWAY.PPC300_2577.CAB", "CABFILES"));
    EXPECT_EQ(ThisModule().Find("ZEP.INI", "CABFiles"), nullptr);
    EXPECT_NE(ThisModule().Find("#3000", "group_icon"), nullptr);
    // A cabinet file starts with "MSCF".
    const auto bytes = desktop::ResourceModule::Load(*mixed);
    ASSERT_GT(bytes.size(), 4u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data()), 4), "MSCF");
}

TEST(ResourceTable, IniBytesAreExact) {
    // The ini is stored with CRLF line ends and a trailing blank line, and Load must return
    // exactly these bytes.
    const desktop::ResourceEntry* ini = ThisModule().Find("zep.ini", kIniType);
    ASSERT_NE(ini, nullptr);
    const auto bytes = desktop::ResourceModule::Load(*ini);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
              "[CEAppManager]\r\n"
              "Version        = 1.0\r\n"
              "Component  = ZEP\r\n"
              "\r\n"
              "[ZEP]\r\n"
              "Description   = Heronway\r\n"
              "CabFiles = Heronway.PPC300_2577.CAB,Heronway.PPC300_4000.CAB\r\n"
              "\r\n");
}

}  // namespace
