/*
 * Checks that ToQString carries UTF-16 text over unit for unit, without repairing or dropping
 * anything. Each row has a name, a text and the length expected of it.
 */
#include "platform/system/Utf16Text.h"

#include <string>

#include <gtest/gtest.h>

namespace tovi {
namespace {

struct TextCase {
    const char* name;
    std::u16string text;
    qsizetype characters; // what QString counts: code units
};

class Utf16TextTest : public ::testing::TestWithParam<TextCase> { };

TEST_P(Utf16TextTest, KeepsEveryCodeUnit)
{
    const TextCase& c = GetParam();
    const QString text = ToQString(c.text);
    EXPECT_EQ(text.size(), c.characters);
    EXPECT_EQ(text.toStdU16String(), c.text);
    // A view into a longer text takes only its own part.
    const std::u16string longer = c.text + u"tail";
    // No NUL follows the view's last unit here, so a conversion that ignored the view's length
    // would take in "tail".
    EXPECT_EQ(ToQString(std::u16string_view(longer).substr(0, c.text.size())), text);
}

// "cam " has 4 units and the character after it is a surrogate pair, which makes 6.
INSTANTIATE_TEST_SUITE_P(Texts, Utf16TextTest,
    ::testing::Values(TextCase{"Empty", u"", 0}, TextCase{"Latin", u"Gate 1", 6},
        TextCase{"Cyrillic", u"Вход ёлка", 9}, TextCase{"OutsideTheBasicPlane", u"cam \U0001F4F7", 6},
        TextCase{"LoneSurrogate", std::u16string(1, char16_t(0xD800)) + u"x", 2},
        TextCase{"ByteOrderMarkFirst", u"\uFEFFname", 5},
        TextCase{"InnerNul", std::u16string(u"a\0b", 3), 3}),
    [](const auto& param) { return std::string(param.param.name); });

} // namespace
} // namespace tovi
