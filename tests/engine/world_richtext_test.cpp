/*
 * Checks how tagged text is parsed into a flat list of styled runs and a list of links. A run
 * carries the complete style in force over its characters, so nested tags show up as combined
 * fields and not as a tree. Links point back into the run list by index, and PlainText gives the
 * characters without the recognised tags. Markup the parser does not accept stays in the text.
 */
#include <gtest/gtest.h>

#include "engine/RichText.h"

namespace engine {
namespace {

TEST(RichTextTest, PowerQuestionRaisesTheExponent) {
    RichText text = RichText::Parse("12<sup>3</sup> =");
    // The text is split where the style changes: before, inside and after the superscript.
    ASSERT_EQ(text.runs().size(), 3u);
    EXPECT_EQ(text.runs()[0].text, "12");
    EXPECT_EQ(text.runs()[0].script, TextScript::Normal);
    EXPECT_EQ(text.runs()[1].text, "3");
    EXPECT_EQ(text.runs()[1].script, TextScript::Superscript);
    EXPECT_EQ(text.runs()[2].text, " =");
    EXPECT_EQ(text.runs()[2].script, TextScript::Normal);
    EXPECT_EQ(text.PlainText(), "123 =");
}

TEST(RichTextTest, NestedTagsCombineAndUnwindInOrder) {
    RichText text =
        RichText::Parse("<b>Rank <color=#FF000080><size=40>1</size><i>st</i></color></b>!");
    const auto& runs = text.runs();
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_EQ(runs[0].text, "Rank ");
    EXPECT_TRUE(runs[0].bold);
    EXPECT_FALSE(runs[0].color.has_value());

    // This run sits inside three tags and takes bold, colour and size together.
    EXPECT_EQ(runs[1].text, "1");
    EXPECT_TRUE(runs[1].bold);
    ASSERT_TRUE(runs[1].color.has_value());
    EXPECT_FLOAT_EQ(runs[1].color->r, 1.0f);
    // The last two of the eight hex digits are alpha: 80 hex is 128, about 0.502 of 255.
    EXPECT_NEAR(runs[1].color->a, 128.0f / 255.0f, 1e-6f);
    ASSERT_TRUE(runs[1].fontSize.has_value());
    EXPECT_FLOAT_EQ(*runs[1].fontSize, 40.0f);

    EXPECT_EQ(runs[2].text, "st");
    EXPECT_TRUE(runs[2].italic);
    // The size ended with its own closing tag, while the colour around it is still open.
    EXPECT_FALSE(runs[2].fontSize.has_value());
    EXPECT_TRUE(runs[2].color.has_value());

    EXPECT_EQ(runs[3].text, "!");
    EXPECT_FALSE(runs[3].bold);
    EXPECT_FALSE(runs[3].italic);
    EXPECT_FALSE(runs[3].color.has_value());
}

TEST(RichTextTest, LinksRecordTheirIdAndRuns) {
    RichText text = RichText::Parse(
        "Visit <link=\"https://example.test/events\">our <b>events</b></link> or "
        "<link=help>help</link>");
    // An id may be quoted or bare; the quotes are not part of it.
    ASSERT_EQ(text.links().size(), 2u);
    EXPECT_EQ(text.links()[0].id, "https://example.test/events");
    EXPECT_EQ(text.links()[1].id, "help");
    ASSERT_EQ(text.links()[0].runs.size(), 2u);
    // Entries in a link's runs are indices into runs(). The bold tag splits the first link into
    // runs 1 and 2, and the second link is run 4.
    EXPECT_EQ(text.runs()[text.links()[0].runs[0]].text, "our ");
    EXPECT_EQ(text.runs()[text.links()[0].runs[1]].text, "events");
    EXPECT_TRUE(text.runs()[text.links()[0].runs[1]].bold);
    EXPECT_EQ(text.runs()[text.links()[1].runs[0]].linkIndex, 1);
    // Runs outside a link carry -1.
    EXPECT_EQ(text.runs()[0].linkIndex, -1);
    EXPECT_EQ(text.PlainText(), "Visit our events or help");
}

TEST(RichTextTest, MarkupThatIsNotATagStaysAsText) {
    struct Case {
        const char* markup;
        const char* plain;
    };
    const Case cases[] = {
        {"3 < 4 and 5 > 2", "3 < 4 and 5 > 2"},
        {"a</b>c", "a</b>c"},                                // closing with no opening
        {"<color=nope>x</color>", "<color=nope>x</color>"},  // bad colour, then stray close
        {"<blink>x", "<blink>x"},                            // unknown tag
        {"<b>open to the end", "open to the end"},           // unclosed tag closes at the end
        {"<size=-3>x", "<size=-3>x"},
        {"<", "<"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RichText::Parse(c.markup).PlainText(), c.plain) << c.markup;
    }
    // An unclosed tag still styles the text up to the end.
    EXPECT_TRUE(RichText::Parse("<b>open").runs()[0].bold);
}

TEST(RichTextTest, RelativeSizesMultiply) {
    RichText text = RichText::Parse("<size=50%>a<size=50%>b</size></size>");
    ASSERT_EQ(text.runs().size(), 2u);
    EXPECT_FLOAT_EQ(text.runs()[0].sizeScale, 0.5f);
    // A percentage applies to the enclosing size: 0.5 * 0.5 = 0.25.
    EXPECT_FLOAT_EQ(text.runs()[1].sizeScale, 0.25f);
}

}  // namespace
}  // namespace engine
