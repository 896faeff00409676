/*
 * Checks how JSON is mapped onto typed properties and back. Sample binds one property of each
 * supported kind to a name, and From parses a text into a fresh Sample, so most tests are tables
 * of input and expected value. Reading is lenient: a missing member leaves its property alone, and
 * a value that does not fit gives a default instead of an error. Writing turns scalars into text
 * forms that the same reading rules accept again. The last tests apply this to two record types,
 * one of which rebuilds a map of its own.
 */
#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "framework/data/AppRecordData.h"
#include "framework/data/BaseObject.h"
#include "framework/data/LevelRecordData.h"

using Korvane::Selvo::AppRecordData;
using Korvane::Selvo::BaseObject;
using Korvane::Selvo::PropertyList;
using Json = BaseObject::Json;

namespace {

// One property of every kind the mapping knows.
class Sample : public BaseObject {
  public:
    std::string Text;
    std::int32_t Count = 0;
    float Ratio = 0;
    bool Flag = false;
    std::vector<std::int32_t> Ints;
    std::vector<float> Floats;
    std::vector<std::string> Texts;
    std::optional<Json> Extra;
    // Starts with an entry, so that a test can tell a map that was cleared from one that was never
    // touched.
    std::map<std::string, std::string> Table{{"kept", "until mapped"}};

  protected:
    // Each call binds a JSON name to a member and returns the list, which allows the chain. The
    // same binding serves reading and writing, and its order is the order of the members in
    // ToJson.
    void MapProperties(PropertyList& p) override {
        p("Text", Text)("Count", Count)("Ratio", Ratio)("Flag", Flag)("Ints", Ints)(
            "Floats", Floats)("Texts", Texts)("Extra", Extra)("Table", Table);
    }
};

// Starts from a new Sample, so whatever the text does not mention has its initial value.
Sample From(const char* json) {
    Sample s;
    s.Set(Json::parse(json));
    return s;
}

}  // namespace

TEST(BaseObject, StringPropertiesTakeTheTextWithoutQuotes) {
    struct Case {
        const char* json;
        const char* text;
    };
    // A null becomes the word "null" and not an empty text. Objects and arrays are written
    // compactly with their inner quotes removed, so {"a": "b"} gives {a:b}.
    const Case cases[] = {
        {R"({"Text": "Sam"})", "Sam"},      {R"({"Text": 42})", "42"},
        {R"({"Text": 7.5})", "7.5"},        {R"({"Text": null})", "null"},
        {R"({"Text": true})", "true"},      {R"({"Text": {"a": "b"}})", "{a:b}"},
        {R"({"Text": [1, "x"]})", "[1,x]"},
    };
    for (const auto& c : cases) EXPECT_EQ(From(c.json).Text, c.text) << c.json;
}

TEST(BaseObject, NumberPropertiesReadNumbersAndNumericTexts) {
    struct Case {
        const char* json;
        std::int32_t count;
        float ratio;
    };
    // Whole numbers are cut towards zero, so 7.9 gives 7 and -7.9 gives -7. Spaces around a
    // numeric text are accepted, but trailing letters spoil all of it: "12abc" gives 0, not 12.
    // Booleans, nulls and containers give 0 too, and 1e20 is held at the largest 32-bit value.
    const Case cases[] = {
        {R"({"Count": 7, "Ratio": 0.5})", 7, 0.5f},
        {R"({"Count": "7.9", "Ratio": "7.9"})", 7, 7.9f},
        {R"({"Count": -7.9, "Ratio": -2})", -7, -2.0f},
        {R"({"Count": " 12 ", "Ratio": "1e2"})", 12, 100.0f},
        {R"({"Count": "seven", "Ratio": "x1"})", 0, 0.0f},
        {R"({"Count": "12abc", "Ratio": ""})", 0, 0.0f},
        {R"({"Count": true, "Ratio": null})", 0, 0.0f},
        {R"({"Count": [3], "Ratio": {"a": 1}})", 0, 0.0f},
        {R"({"Count": 1e20})", 2147483647, 0.0f},
        // Beyond float's range: held at its largest value, never infinity.
        {R"({"Ratio": 1e39})", 0, std::numeric_limits<float>::max()},
        {R"({"Ratio": "-1e300"})", 0, -std::numeric_limits<float>::max()},
    };
    for (const auto& c : cases) {
        Sample s = From(c.json);
        EXPECT_EQ(s.Count, c.count) << c.json;
        EXPECT_FLOAT_EQ(s.Ratio, c.ratio) << c.json;
    }
}

TEST(BaseObject, BoolPropertiesAcceptOnlyTheirTexts) {
    struct Case {
        const char* json;
        bool flag;
    };
    // Only the texts "Y", "1", "True" and "true" mean true. A JSON true or the number 1 gives
    // false, because neither is a text.
    const Case cases[] = {
        {R"({"Flag": "Y"})", true},    {R"({"Flag": "1"})", true},
        {R"({"Flag": "True"})", true}, {R"({"Flag": "true"})", true},
        {R"({"Flag": true})", false},  {R"({"Flag": 1})", false},
        {R"({"Flag": "yes"})", false}, {R"({"Flag": "TRUE"})", false},
        {R"({"Flag": "N"})", false},   {R"({"Flag": null})", false},
    };
    for (const auto& c : cases) {
        Sample s;
        // Starting from the opposite value proves that Set wrote the flag, also where the expected
        // result is false.
        s.Flag = !c.flag;
        s.Set(Json::parse(c.json));
        EXPECT_EQ(s.Flag, c.flag) << c.json;
    }
}

TEST(BaseObject, ListsOptionalsAndOtherTypes) {
    // An object can fill a list as well: its values are taken in order and its names dropped. An
    // unreadable element such as "x" becomes 0 and keeps its place, so positions still match the
    // input.
    Sample s = From(R"({"Ints": ["3", 4.8, "x"], "Floats": {"a": 1.5, "b": "2"},
                        "Texts": [1, "two", null], "Extra": 5, "Table": {"a": "b"}})");
    EXPECT_EQ(s.Ints, (std::vector<std::int32_t>{3, 4, 0}));
    EXPECT_EQ(s.Floats, (std::vector<float>{1.5f, 2.0f}));
    EXPECT_EQ(s.Texts, (std::vector<std::string>{"1", "two", "null"}));
    ASSERT_TRUE(s.Extra);
    EXPECT_EQ(*s.Extra, Json(5));
    EXPECT_TRUE(s.Table.empty()) << "a map is cleared when its member is present";

    // An optional stays empty for 0, an empty text and an empty array, while other values are kept
    // with their JSON type.
    EXPECT_FALSE(From(R"({"Extra": 0})").Extra);
    EXPECT_FALSE(From(R"({"Extra": ""})").Extra);
    EXPECT_FALSE(From(R"({"Extra": []})").Extra);
    EXPECT_EQ(*From(R"({"Extra": "hi"})").Extra, Json("hi"));
    EXPECT_EQ(*From(R"({"Extra": [1, 2]})").Extra, Json::parse("[1, 2]"));
    EXPECT_TRUE(From(R"({"Ints": 5})").Ints.empty()) << "a scalar holds no elements";
}

// The member reader the server answers go through: a present value gives its
// text form, while null, a missing member or a non-object give nothing, so that
// an answer with "Username": null never stores the name "null".
TEST(BaseObject, MemberTextGivesNothingForNullMissingOrNonObjects) {
    struct Case {
        const char* json;
        std::optional<std::string> text;
    };
    // An empty text is still a present value and differs from nothing. An array or a text that
    // merely contains "Name" has no such member.
    const Case cases[] = {
        {R"({"Name": "Sam"})", "Sam"},     {R"({"Name": 12})", "12"},
        {R"({"Name": ""})", ""},           {R"({"Name": null})", std::nullopt},
        {R"({"Other": 1})", std::nullopt}, {R"(["Name"])", std::nullopt},
        {R"("Name")", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BaseObject::MemberText(Json::parse(c.json), "Name"), c.text) << c.json;
}

TEST(BaseObject, MissingMembersAndNonObjectsChangeNothing) {
    Sample s;
    s.Text = "before";
    s.Count = 9;
    for (const char* json : {R"({})", R"([])", R"(null)", R"("text")", R"({"Other": 1})"}) {
        s.Set(Json::parse(json));
        EXPECT_EQ(s.Text, "before") << json;
        EXPECT_EQ(s.Count, 9) << json;
        // The initial entry is still there, so a map is cleared only when its own member is
        // present.
        EXPECT_EQ(s.Table.size(), 1u) << json;
    }
    // Names are matched with their case, so "text" does not reach Text.
    s.Set(Json::parse(R"({"text": "lower case is another name"})"));
    EXPECT_EQ(s.Text, "before");
}

TEST(BaseObject, ToJsonNodeWritesTextFormsAndLeavesOutAbsentValues) {
    Sample s;
    s.Count = 12;
    s.Ratio = 1.5f;
    s.Flag = true;
    s.Ints = {1, 2};
    // The empty Text, the unset Extra, the lists and the map are left out, even though Ints holds
    // values. Numbers and the flag are written as quoted texts.
    EXPECT_EQ(s.ToJson(), R"({"Count":"12","Ratio":"1.5","Flag":"True"})");
    s.Text = "Sam";
    s.Extra = Json(3);
    s.Flag = false;
    // A false flag is written as "False" and not left out, so a reader can tell it from a missing
    // one.
    EXPECT_EQ(
        s.ToJsonNode(),
        Json::parse(R"({"Text":"Sam","Count":"12","Ratio":"1.5","Flag":"False","Extra":"3"})"));

    // Written and read back, every value survives, the bool included.
    Sample back;
    // The flag survives because it travels as text: "True" is an accepted text and "False" is not.
    // A plain JSON true would be read as false.
    back.Set(s.ToJsonNode());
    EXPECT_EQ(back.Text, "Sam");
    EXPECT_EQ(back.Count, 12);
    EXPECT_EQ(back.Ratio, 1.5f);
    EXPECT_FALSE(back.Flag);
    s.Flag = true;
    back.Set(s.ToJsonNode());
    EXPECT_TRUE(back.Flag);
    // So does a float read from a number beyond its range.
    const Sample huge = From(R"({"Ratio": -1e39})");
    back.Set(huge.ToJsonNode());
    // The value was held at the lowest finite float on the first reading. Exact equality requires
    // that its text form has enough digits to give the same float again.
    EXPECT_EQ(back.Ratio, huge.Ratio);
}

TEST(LevelRecordData, BoardRowSetsOnlyTheNamedProperties) {
    LevelRecordData row;
    row.Set(Json::parse(R"({"Id": 31, "Username": "Sam", "Value": "120", "Country": null})"));
    EXPECT_EQ(row.Id, 31);
    EXPECT_EQ(row.Username, "Sam");
    EXPECT_EQ(row.Score, 0) << "the row has no Score member";
    // Mapped text properties turn null into the word "null", unlike MemberText, which gives
    // nothing for it.
    EXPECT_EQ(row.Country, "null");
    EXPECT_EQ(row.Rank, 0);
}

TEST(AppRecordData, DataIsRebuiltFromTheDataObject) {
    AppRecordData record;
    record.Set(Json::parse(
        R"({"Id": "5", "Name": "All", "Value": 300, "Data": {"level": 3, "mode": "Adventure"}})"));
    EXPECT_EQ(record.Id, 5);
    EXPECT_EQ(record.Name, "All");
    EXPECT_EQ(record.Value, "300");
    ASSERT_EQ(record.Data.size(), 2u);
    // Values in Data are kept as text, so the number 3 becomes "3".
    EXPECT_EQ(record.Data.at("level"), "3");
    EXPECT_EQ(record.Data.at("mode"), "Adventure");
    EXPECT_EQ(record.Data.begin()->first, "level") << "members keep their order";

    // Data does not follow the rule that a missing member changes nothing: {"Id": 6} alone removes
    // the two entries read before. A text that contains JSON is not parsed, and an array gives no
    // entries.
    for (const char* json :
         {R"({"Id": 6})", R"({"Data": null})", R"({"Data": "{\"a\":1}"})", R"({"Data": [1, 2]})"}) {
        record.Set(Json::parse(json));
        EXPECT_TRUE(record.Data.empty()) << json;
    }
    // Set by the first text of the loop; the other three have no Id and leave it alone.
    EXPECT_EQ(record.Id, 6);
}
