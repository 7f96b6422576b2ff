/*
 * Compares UTF-16 texts case-insensitively under the collation locale named by the environment,
 * and turns a list of texts into integer ranks. Each call reads the locale name again. A
 * per-thread QCollator is rebuilt only when that name changes, so CompareForUser and RanksForUser
 * share one collator per thread.
 */
#include "platform/ole/Collation.h"

#include <QCollator>
#include <QLocale>
#include <QStringView>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <numeric>

namespace handheld {
namespace {

QStringView View(std::u16string_view text) { return QStringView(text.data(), qsizetype(text.size())); }

// One collator per locale name: building one is far dearer than a comparison.
const QCollator& Collator() {
    thread_local std::string key;
    thread_local std::unique_ptr<QCollator> collator;
    std::string name = CollationLocaleName();
    // The environment is read on every call, so a change to LANG between calls takes effect on the
    // next one.
    if (!collator || name != key) {
        collator = std::make_unique<QCollator>(QLocale(QString::fromStdString(name)));
        collator->setCaseSensitivity(Qt::CaseInsensitive);
        key = std::move(name);
    }
    return *collator;
}

}  // namespace

std::string CollationLocaleName() {
    // The POSIX order of precedence for the collation category; empty counts as unset.
    for (const char* variable : {"LC_ALL", "LC_COLLATE", "LANG"}) {
        const char* value = std::getenv(variable);
        if (!value || !*value)
            continue;
        std::string name(value);
        name = name.substr(0, name.find_first_of(".@"));
        // A variable set to C or POSIX stops the search instead of falling through to the next
        // one, so the result is "en_US".
        if (name.empty() || name == "C" || name == "POSIX")
            break;
        return name;
    }
    return "en_US";
}

int CompareForUser(std::u16string_view a, std::u16string_view b) {
    const int order = Collator().compare(View(a), View(b));
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

std::vector<int> RanksForUser(const std::vector<std::u16string>& texts) {
    const QCollator& collator = Collator();
    std::vector<std::size_t> order(texts.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return collator.compare(View(texts[a]), View(texts[b])) < 0;
    });
    std::vector<int> ranks(texts.size(), 0);
    int rank = 0;
    for (std::size_t i = 0; i < order.size(); ++i) {
        // Neighbours in sorted order that compare equal keep the same rank, so ranks are dense:
        // {"b", "A", "a"} sorts as A, a, b and gives ranks {1, 0, 0}.
        if (i > 0 && collator.compare(View(texts[order[i - 1]]), View(texts[order[i]])) != 0)
            ++rank;
        ranks[order[i]] = rank;
    }
    return ranks;
}

}  // namespace handheld
