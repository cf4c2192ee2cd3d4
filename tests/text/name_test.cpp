// The generated name: seven letters, a capital first, consonant and vowel groups
// alternating with every marker expanded; repeatable for the same calendar seed.
#include <cctype>
#include <cstring>
#include <map>
#include <set>
#include <string>

#include "core/random.h"
#include "tests/text/text_fixture.h"

namespace {

const std::set<std::string> start_pairs = {"ch", "sh", "sp", "cr", "tr", "pr"};
const std::set<std::string> inner_pairs = {"ch", "sh", "sp", "nn", "mm", "ck"};
const std::set<std::string> vowel_pairs = {"oo", "ee", "ea", "oi"};
const std::string consonants = "bcdfghjklmnprstvwyz";
const std::string vowels = "aeiouy";

// Splits a lower-cased name into alternating groups, consonant first; empty when
// some letter fits no group at its place.
std::vector<std::string> groups_of(const std::string& name) {
    std::vector<std::string> groups;
    bool consonant = true;
    for (size_t i = 0; i < name.size(); consonant = !consonant) {
        const std::string two = name.substr(i, 2);
        const std::set<std::string>& pairs = consonant ? (i == 0 ? start_pairs : inner_pairs) : vowel_pairs;
        const std::string& singles = consonant ? consonants : vowels;
        if (two.size() == 2 && pairs.count(two)) {
            groups.push_back(two);
            i += 2;
        } else if (singles.find(name[i]) != std::string::npos) {
            groups.push_back(name.substr(i, 1));
            i += 1;
        } else {
            return {};
        }
    }
    return groups;
}

TEST(GenerateName, SevenLettersCapitalFirstAlternatingGroups) {
    std::set<std::string> seen;
    for (uint32_t seed = 0; seed < 4000; ++seed) {
        set_fixed_calendar_seed(seed * 7919u + 1u);
        char name[16];
        std::memset(name, '*', sizeof name);
        generate_name(name);
        ASSERT_EQ(std::strlen(name), 7u) << "seed " << calendar_seed();
        EXPECT_EQ(name[8], '*') << "wrote past the terminator";
        ASSERT_TRUE(std::isupper(static_cast<unsigned char>(name[0]))) << name;
        std::string lower(name);
        lower[0] = char(std::tolower(lower[0]));
        for (size_t i = 1; i < lower.size(); ++i)
            ASSERT_TRUE(std::islower(static_cast<unsigned char>(lower[i]))) << name;
        const std::vector<std::string> groups = groups_of(lower);
        ASSERT_FALSE(groups.empty()) << name << " does not alternate consonant and vowel groups";
        for (size_t g = 0; g < groups.size(); ++g)
            if (groups[g].size() == 2) seen.insert((g == 0 ? "^" : "") + groups[g]);
    }
    // Every marker expansion turns up, the position-0 ones only at the start.
    for (const char* pair : {"^ch", "^sh", "^sp", "^cr", "^tr", "^pr", "ch", "sh", "sp", "nn", "mm", "ck",
                             "oo", "ee", "ea", "oi"})
        EXPECT_TRUE(seen.count(pair)) << "never saw " << pair;
}

TEST(GenerateName, SameCalendarSeedSameName) {
    set_fixed_calendar_seed(1234567);
    char first[8], second[8], other[8];
    generate_name(first);
    for (int i = 0; i < 100; ++i) (void)random_next();
    generate_name(second);
    EXPECT_STREQ(first, second);
    set_fixed_calendar_seed(1234568);
    generate_name(other);
    EXPECT_STRNE(first, other);
}

// A drawn 'y' is replaced by a second draw, so 'y' comes out far more rarely
// than the other symbols, which are all equally likely.
TEST(GenerateName, PickersRedrawY) {
    struct Picker { char (*pick)(); std::string symbols; int draws; };
    for (const Picker& p : {Picker{pick_consonant, "bcdfghjklmnprstvwyz_-+=|\\", 50000},
                            Picker{pick_vowel, "aeiouy!@#$", 20000}}) {
        random_seed(99);
        std::map<char, int> count;
        for (int i = 0; i < p.draws; ++i) {
            const char c = p.pick();
            ASSERT_NE(p.symbols.find(c), std::string::npos) << "unexpected symbol " << c;
            ++count[c];
        }
        const double fair = double(p.draws) / double(p.symbols.size());
        for (char c : p.symbols) {
            if (c == 'y')
                EXPECT_LT(count[c], fair * 0.25) << p.symbols;
            else
                EXPECT_NEAR(count[c], fair * (1.0 + 1.0 / double(p.symbols.size())), fair * 0.15) << c;
        }
    }
}

}  // namespace
