/*
 * Checks the rendering of text templates and the selection of templates and values. Groups such as
 * <<a||b>> choose one option, [[name]] inserts a variable and {{name}} inserts another template
 * from a registry; whatever cannot be resolved stays as written. Make builds a template and Parse
 * renders it, while TextController picks among templates by their context. Random results are
 * drawn many times and collected in sets or counts. The default templates and variables are
 * static, so the fixture clears them around each test.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "framework/text/TextController.h"
#include "framework/text/TextTemplate.h"
#include "framework/text/Variable.h"
#include "framework/util/UtilityController.h"

using namespace Korvane::Selvo;
using Json = BaseObject::Json;

namespace {

// Only the body is needed by most tests. A context limits where the template matches, and the
// status "Hold" keeps it out of context-based selection and merging.
TextTemplate Make(const std::string& body, OrderedMap<std::string, std::string> context = {},
                  const std::string& status = "") {
    TextTemplate t;
    t.Template = body;
    t.Context = std::move(context);
    t.Status = status;
    return t;
}

class TextTemplates : public ::testing::Test {
  protected:
    void SetUp() override {
        // A fixed seed gives the same draws on each run, so the statistical checks do not fail by
        // chance from time to time.
        UtilityController::Seed(99);
        TextController::defaultTemplates.clear();
        TextController::defaultVars.clear();
    }
    void TearDown() override {
        TextController::defaultTemplates.clear();
        TextController::defaultVars.clear();
    }
};

}  // namespace

TEST_F(TextTemplates, NestedGroupsAreChosenIndependently) {
    std::map<std::string, int> counts;
    const int draws = 8000;
    for (int i = 0; i < draws; ++i) {
        // The outer group chooses between "<<a||b>> c" and "d" with one half each, and the inner
        // one halves its share again. That gives 1/4 for "a c", 1/4 for "b c" and 1/2 for "d".
        TextTemplate t = Make("<<<<a||b>> c||d>>");
        ++counts[t.Parse()];
    }
    ASSERT_EQ(counts.size(), 3u);
    // With 8000 draws the standard deviation is about 0.005, so the margins here are about five of
    // them.
    EXPECT_NEAR(counts["a c"] / double(draws), 0.25, 0.025);
    EXPECT_NEAR(counts["b c"] / double(draws), 0.25, 0.025);
    EXPECT_NEAR(counts["d"] / double(draws), 0.5, 0.028);
}

TEST_F(TextTemplates, VariablesGroupsAndArticles) {
    TextTemplate::Vars vars{{"who", "Sam"}};
    std::set<std::string> seen;
    // With a fair choice of two words, 200 draws miss one of them with a chance of about 1 in 2 to
    // the power of 199.
    for (int i = 0; i < 200; ++i) {
        TextTemplate t = Make("[[who]] saw a <<owl||cat>>");
        std::string out = t.Parse(&vars);
        // A fully resolved result is also kept in text. The article depends on the chosen word, so
        // "a" can become "an" only after the group has been decided.
        EXPECT_EQ(t.text, out);
        seen.insert(out);
    }
    EXPECT_EQ(seen, (std::set<std::string>{"Sam saw an owl", "Sam saw a cat"}));

    std::set<std::string> cars;
    for (int i = 0; i < 200; ++i) cars.insert(Make("I like <<red||blue>> cars").Parse());
    EXPECT_EQ(cars, (std::set<std::string>{"I like red cars", "I like blue cars"}));

    TextTemplate unknown = Make("Hello [[nobody]]");
    EXPECT_EQ(unknown.Parse(&vars), "Hello [[nobody]]");
    EXPECT_EQ(unknown.text, "") << "syntax left in the result keeps text empty";
}

TEST_F(TextTemplates, ReferencesResolveThroughTheRegistry) {
    TextTemplate::Registry registry;
    registry["greet"] = Make("hello");
    registry["loop"] = Make("again {{loop}}");
    TextTemplate t = Make("{{greet}} world {{missing}}");
    // An unknown reference stays as written and does not stop the others from being resolved.
    EXPECT_EQ(t.Parse(nullptr, &registry), "hello world {{missing}}");
    EXPECT_EQ(Make("{{greet}}").Parse(), "{{greet}}") << "no registry, no resolution";

    // A template that refers to itself stops instead of recursing for ever.
    std::string looped = Make("{{loop}}").Parse(nullptr, &registry);
    // rfind with position 0 tests whether the text starts this way. Two expansions must have taken
    // place, and the reference at which rendering stopped is still there.
    EXPECT_EQ(looped.rfind("again again", 0), 0u);
    EXPECT_NE(looped.find("{{loop}}"), std::string::npos);
}

// Texts that once exhausted the stack or the memory: each renders, leaving what it
// cannot resolve as written.
TEST_F(TextTemplates, LongAndSelfMultiplyingTextsStayBounded) {
    const std::string longWord(100000, 'a');
    // One group or reference as long as a book (compared, not printed).
    EXPECT_TRUE(Make("<<" + longWord + ">>").Parse() == longWord);
    TextTemplate::Registry named;
    named[longWord] = Make("x");
    EXPECT_EQ(Make("{{" + longWord + "}}").Parse(nullptr, &named), "x");
    // A reference that is never closed comes back unchanged, however long it is.
    EXPECT_TRUE(Make("{{" + longWord).Parse(nullptr, &named) == "{{" + longWord);

    // Two references per level double the work at every level of the depth limit.
    TextTemplate::Registry doubling;
    doubling["a"] = Make("{{a}}{{b}}");
    doubling["b"] = Make("{{a}}");
    // Each template leads back to "a", so there is always an unresolved reference at the end. Only
    // its presence is checked, not how far the expansion went.
    EXPECT_NE(Make("{{a}}").Parse(nullptr, &doubling).find("{{"), std::string::npos);

    // A reference inside a group of the template it names: the groups of every
    // level are rendered again for each placeholder that comes back.
    TextTemplate::Registry nested;
    nested["a"] = Make("{{a}}{{x <<|{b}+{{a}} |>> a");
    EXPECT_NE(Make("{{a}} <<|x>>").Parse(nullptr, &nested).find("{{"), std::string::npos);

    // Variables whose values hold the next one twice double the text with each.
    TextTemplate::Vars vars;
    // Each value names the next variable twice, so 40 steps without a limit would give 2 to the
    // power of 40 copies, over a million million. The last one, v40, has no value.
    for (int i = 0; i < 40; ++i)
        vars["v" + std::to_string(i)] =
            "[[v" + std::to_string(i + 1) + "]][[v" + std::to_string(i + 1) + "]]";
    TextTemplate growing = Make("[[v0]]");
    // The result may hold at most 131072 characters, however the variables multiply.
    EXPECT_LE(growing.Parse(&vars).size(), 128u * 1024u);
    EXPECT_EQ(growing.text, "") << "the unresolved variables keep the text incomplete";
}

// The hand-written scanner finds what the pattern syntax means: innermost groups,
// the leftmost shortest reference, and no reference across a line break.
TEST_F(TextTemplates, GroupsAndReferencesAreFoundWhereTheyStart) {
    TextTemplate::Registry registry;
    registry["a"] = Make("A");
    // A name that itself starts with a brace: "{{{a}}" opens at its first two braces, so the name
    // looked up is "{a" and the result is B.
    registry["{a"] = Make("B");
    // Would put "never" into the result if a reference were allowed to run across a line break.
    registry["a\nb"] = Make("never");
    struct Case {
        const char* in;
        const char* out;
    };
    // The shortest reference wins, so "{{a}}}" gives A and leaves one brace over. An empty
    // reference is no reference, and the search goes on behind it.
    const Case cases[] = {
        {"<<<x>>", "<x"},        // the third '<' opens the group
        {"<<>>", ""},            // an empty group
        {"<<x>y>>", "<<x>y>>"},  // a '>' inside is no group
        {"{{a}}}", "A}"},
        {"{{{a}}", "B"},
        {"{{a\nb}} {{a}}", "{{a\nb}} A"},
        {"{{}} {{a}}", "{{}} A"},
    };
    for (const Case& c : cases) EXPECT_EQ(Make(c.in).Parse(nullptr, &registry), c.out) << c.in;
}

TEST_F(TextTemplates, ParseAFixesTheArticleA) {
    struct Case {
        const char* in;
        const char* out;
    };
    // The article keeps its capital, so "A apple" becomes "An apple", and a capital vowel as in
    // Ibis counts too. An "A" with no word after it stays, and an existing "an" is not extended.
    const Case cases[] = {
        {"A apple and a orange", "An apple and an orange"},
        {"A dog and a cat", "A dog and a cat"},
        {"I saw a eagle, a bird and a Ibis", "I saw an eagle, a bird and an Ibis"},
        {"an apple stays an apple", "an apple stays an apple"},
        {"A", "A"},
        {"no article", "no article"},
    };
    for (const auto& c : cases) EXPECT_EQ(TextController::ParseA(c.in), c.out) << c.in;
}

TEST_F(TextTemplates, ContextMatching) {
    TextTemplate english = Make("hi", {{"Lang", "en"}});
    // A template without a context has no conditions, so it fits wherever FullMatch is not asked
    // for.
    TextTemplate any = Make("any");
    OrderedMap<std::string, std::string> context{{"Lang", "en"}};
    EXPECT_TRUE(english.IsMatch(context));
    EXPECT_TRUE(any.IsMatch(context));
    // FullMatch also requires the template to name each entry of the given context. The key itself
    // does not count as an entry, so the template with Lang still matches, while the one without a
    // context no longer does.
    context["FullMatch"] = "1";
    EXPECT_TRUE(english.IsMatch(context));
    EXPECT_FALSE(any.IsMatch(context));

    OrderedMap<std::string, std::string> other{{"Lang", "fr"}};
    EXPECT_FALSE(english.IsMatch(other));
    OrderedMap<std::string, std::string> wider{{"Lang", "en"}, {"Mood", "happy"}};
    // Extra entries in the given context do no harm, since only the template's own entries are
    // compared.
    EXPECT_TRUE(english.IsMatch(wider));
    wider["FullMatch"] = "1";
    // Mood is not named by the template, so the full comparison fails.
    EXPECT_FALSE(english.IsMatch(wider));
}

TEST_F(TextTemplates, HeldTemplatesAreChosenOnlyWithoutContext) {
    TextController::Templates templates;
    templates[1] = Make("held", {}, "Hold");
    templates[2] = Make("open");
    OrderedMap<std::string, std::string> context;
    std::set<std::string> withContext, without;
    for (int i = 0; i < 200; ++i) {
        // Even an empty context excludes the held template; only a null pointer lets it take part.
        withContext.insert(TextController::ChooseTemplate(&templates, &context)->Template);
        without.insert(TextController::ChooseTemplate(&templates, nullptr)->Template);
    }
    EXPECT_EQ(withContext, std::set<std::string>{"open"});
    EXPECT_EQ(without, (std::set<std::string>{"held", "open"}));
    auto matching = TextController::GetTemplates(&templates, context);
    ASSERT_EQ(matching.size(), 1u);
    EXPECT_EQ(matching.begin()->first, 2);

    OrderedMap<std::string, std::string> french{{"Lang", "fr"}};
    templates[2].Context = {{"Lang", "en"}};
    // Template 1 is held and template 2 now asks for English, so nothing is left. The choice comes
    // back empty, and ChooseText turns this into an empty text.
    EXPECT_FALSE(TextController::ChooseTemplate(&templates, &french));
    EXPECT_EQ(TextController::ChooseText(&templates, nullptr, &french), "");
}

TEST_F(TextTemplates, ChooseTextUsesTheDefaultSets) {
    TextController::defaultTemplates[7] = Make("Hello [[name]] {{x}}");
    TextController::defaultVars["name"] = "Ann";
    OrderedMap<std::string, std::string> context;
    // This short form takes the context first and the variables second, while the form with its
    // own templates takes the variables before the context. Null variables mean the default set.
    EXPECT_EQ(TextController::ChooseText(&context, nullptr), "Hello Ann {{x}}");
    TextTemplate::Vars vars{{"name", "Bo"}};
    // Variables passed in are used in place of the default ones, so Bo wins over Ann. There is no
    // template named x to insert, so {{x}} stays.
    EXPECT_EQ(TextController::ChooseText(&context, &vars), "Hello Bo {{x}}");
}

TEST_F(TextTemplates, MergeAppendsUnlessHeld) {
    TextTemplate base = Make("one", {{"A", "1"}, {"B", "2"}});
    // The texts are joined with a space. For a key that both contexts hold, the merged template
    // wins: B changes from 2 to 3, while A stays and C is added.
    base.Merge(Make("two", {{"B", "3"}, {"C", "4"}}));
    EXPECT_EQ(base.Template, "one two");
    EXPECT_EQ(base.Context,
              (OrderedMap<std::string, std::string>{{"A", "1"}, {"B", "3"}, {"C", "4"}}));
    // A held template contributes neither its text nor its context.
    base.Merge(Make("three", {{"D", "5"}}, "Hold"));
    EXPECT_EQ(base.Template, "one two");
    EXPECT_FALSE(base.Context.contains("D"));
}

TEST_F(TextTemplates, TextContains) {
    struct Case {
        const char* t1;
        const char* t2;
        bool ignore;
        bool result;
    };
    // Plain search text must match a whole word, so "ca" is not found in "cat". A leading @ makes
    // the rest a regular expression, and an invalid one such as "@(" gives false instead of an
    // exception. The ignore flag disregards punctuation, which lets "cat" match "cat,".
    const Case cases[] = {
        {"the cat sat", "cat", false, true},    {"the cat sat", "ca", false, false},
        {"the cat sat", "@c.t", false, true},   {"the cat sat", "the", false, true},
        {"the cat sat", "sat", false, true},    {"cat", "cat", false, true},
        {"the cat, sat", "cat", false, false},  {"the cat, sat", "cat", true, true},
        {"the cat sat", "@^dog", false, false}, {"x", "@(", false, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextController::TextContains(c.t1, c.t2, c.ignore), c.result)
            << c.t1 << " / " << c.t2;
    // With a list, one matching entry is enough.
    EXPECT_TRUE(
        TextController::TextContains("the cat sat", std::vector<std::string>{"dog", "sat"}, false));
    EXPECT_FALSE(
        TextController::TextContains("the cat sat", std::vector<std::string>{"dog"}, false));
}

TEST(TextVariable, SetFillsOnlyTheListsAndCalcDraws) {
    UtilityController::Seed(5);
    Variable v;
    // Only the three collections are filled: the number 3 becomes the text "3", and the weight "2"
    // becomes the number 2.
    v.Set(Json::parse(R"({"Code": "c1", "Values": ["a", "b", 3], "NotValues": ["b"],
                          "WeightedValues": {"x": "2", "y": 0}})"));
    EXPECT_EQ(v.Code, "") << "plain fields are not mapped";
    EXPECT_EQ(v.Values, (std::vector<std::string>{"a", "b", "3"}));
    EXPECT_EQ(v.NotValues, (std::vector<std::string>{"b"}));
    ASSERT_EQ(v.WeightedValues.size(), 2u);
    EXPECT_EQ(v.WeightedValues.at("x"), 2.0f);
    // Weighted values go before the plain list. The weight 0 for y means it is never drawn, so
    // each draw gives x and is also stored in value.
    for (int i = 0; i < 50; ++i) EXPECT_EQ(v.Calc(), "x");
    EXPECT_EQ(v.value, "x");

    // Without weights the draw falls back to Values minus NotValues, which leaves "a" and "3".
    v.WeightedValues.clear();
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) seen.insert(*v.Calc());
    EXPECT_EQ(seen, (std::set<std::string>{"a", "3"}));

    Variable numeric;
    // With neither lists nor a range there is nothing to draw from, so the result is empty.
    EXPECT_FALSE(numeric.Calc());
    // Setting one bound is enough for a numeric draw. Calc then fills in the missing Max on the
    // object itself, as the check on 100000000 shows, and returns the number as text.
    numeric.Min = 2.0f;
    auto drawn = numeric.Calc();
    ASSERT_TRUE(drawn);
    EXPECT_EQ(numeric.Max, 100000000.0f);
    EXPECT_GE(std::stof(*drawn), 2.0f);

    Variable blocked;
    blocked.Values = {"only"};
    blocked.NotValues = {"only"};
    EXPECT_FALSE(blocked.Calc()) << "no allowed candidate ends instead of looping";
}
