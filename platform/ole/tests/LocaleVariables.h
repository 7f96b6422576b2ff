#pragma once
// A fixture for tests that choose the locale: clears LC_ALL, one category's own variable and
// LANG for each test and puts them back afterwards.

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace handheld {

class LocaleVariablesTest : public testing::Test {
protected:
    explicit LocaleVariablesTest(const char* category) : saved_{{"LC_ALL", {}}, {category, {}}, {"LANG", {}}} {}

    void SetUp() override {
        for (Saved& s : saved_) {
            const char* v = std::getenv(s.name);
            s.value = v ? std::optional<std::string>(v) : std::nullopt;
            unsetenv(s.name);
        }
    }
    void TearDown() override {
        for (const Saved& s : saved_) {
            if (s.value)
                setenv(s.name, s.value->c_str(), 1);
            else
                unsetenv(s.name);
        }
    }
    static void UseLocale(const char* name) { setenv("LC_ALL", name, 1); }

private:
    struct Saved {
        const char* name;
        std::optional<std::string> value;
    };
    Saved saved_[3];
};

}  // namespace handheld
