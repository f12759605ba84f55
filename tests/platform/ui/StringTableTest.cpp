/*
 * Checks how arguments are put into the texts of the interface. The parameterised cases run
 * FormatText on given formats, while the last test goes through numbered texts with FormatString
 * and TooLongMessage and mixes argument types. The rule behind most cases is that an argument is
 * plain text: whatever it contains, it is not read as a format again.
 */
#include "platform/ui/StringTable.h"

#include <QStringList>

#include <gtest/gtest.h>

#include "res/Numbers.h"

namespace tovi {
namespace {

struct FormatCase {
    const char16_t* format;
    // At most two arguments: the test body passes on the first two and would silently drop a
    // third.
    std::vector<QString> args;
    const char16_t* expected;
};

class FormatTextCase : public ::testing::TestWithParam<FormatCase> { };

TEST_P(FormatTextCase, SubstitutesPlainText)
{
    const FormatCase& c = GetParam();
    QString result;
    // FormatText is called with a braced list, whose length is fixed when compiling, so each
    // number of arguments needs its own call.
    switch (c.args.size()) {
    case 0:
        result = FormatText(QString::fromUtf16(c.format), {});
        break;
    case 1:
        result = FormatText(QString::fromUtf16(c.format), {c.args[0]});
        break;
    default:
        result = FormatText(QString::fromUtf16(c.format), {c.args[0], c.args[1]});
        break;
    }
    EXPECT_EQ(result, QString::fromUtf16(c.expected));
}

// The first two cases have placeholders inside the arguments, which must survive: "100%s%d" comes
// out as it went in. "%%" gives one percent sign, a placeholder without an argument gives nothing,
// and an unknown "%x" or a lone "%" at the end stays as written.
INSTANTIATE_TEST_SUITE_P(Cases, FormatTextCase,
    ::testing::Values(FormatCase{u"Название \"%s\"", {QStringLiteral("100%s%d")}, u"Название \"100%s%d\""},
        FormatCase{u"%s и %s", {QStringLiteral("a"), QStringLiteral("%s")}, u"a и %s"},
        FormatCase{u"50%% из %d", {QStringLiteral("7")}, u"50% из 7"},
        FormatCase{u"нет значения: %s.", {}, u"нет значения: ."},
        FormatCase{u"%x и %", {QStringLiteral("a")}, u"%x и %"}, FormatCase{u"%s", {QString()}, u""}));

TEST(StringTable, FormatStringUsesTheNumberedTextAndNumbers)
{
    EXPECT_EQ(FormatString(str::NameNotUnique, {QStringLiteral("Двор%s")}),
        QStringLiteral("Название камеры \"Двор%s\" не уникально"));
    EXPECT_EQ(TooLongMessage(31), QStringLiteral("Введите не более 31 символов."));
    // A signed size, an unsigned number and a text share one list, so the conversion has to follow
    // the type of the argument.
    const qsizetype count = 3;
    EXPECT_EQ(
        FormatText(QStringLiteral("%d из %u: %s"), {count, 7u, u"Двор"}), QStringLiteral("3 из 7: Двор"));
}

} // namespace
} // namespace tovi
