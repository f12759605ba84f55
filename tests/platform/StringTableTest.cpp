/*
 * Checks the numbered interface texts and the formatter that fills in their placeholders. Expected
 * texts are written out beside their numbers instead of being taken from the table, so a changed
 * wording or number fails here. The formatter is tested first with formats given directly, then
 * through calls that look a text up by number. Arguments are plain data throughout: a %s inside
 * one has to come out as it went in.
 */
#include "platform/StringTable.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <set>

#include "res/StringTable.h"

namespace tovi {
namespace {

struct NumberedText {
    int id;
    // Points to a string literal, which lives as long as the program, so nothing frees it;
    // fromUtf16 reads up to its NUL.
    const char16_t* text;
};

class StringTableText : public ::testing::TestWithParam<NumberedText> {};

TEST_P(StringTableText, HoldsTheExactText)
{
    EXPECT_EQ(LoadString(GetParam().id), QString::fromUtf16(GetParam().text)) << GetParam().id;
}

INSTANTIATE_TEST_SUITE_P(
    Numbers, StringTableText,
    ::testing::Values(
        NumberedText{32771, u"Настройки"}, NumberedText{32775, u"Добавить группу камер"},
        NumberedText{32777, u"Добавить камеру"}, NumberedText{32779, u"Удалить"},
        NumberedText{32801, u"Помощь"}, NumberedText{32803, u"Снять кадр"},
        NumberedText{32806, u"Не выделена камера для редактирования"},
        NumberedText{32807, u"Редактировать"}, NumberedText{32808, u"Задайте название камеры"},
        NumberedText{32810, u"Укажите IP адрес камеры"}, NumberedText{32812, u"Задайте название группы"},
        NumberedText{32814, u"Продолжить"}, NumberedText{32823, u"&Файл"},
        NumberedText{32825, u"&Камера"}, NumberedText{32830, u"Пауза"},
        NumberedText{32832, u"Удалить?"},
        NumberedText{32833, u"Название камеры \"%s\" не уникально"},
        NumberedText{32834, u"IP адрес камеры \"%s\" не уникален"},
        NumberedText{32835, u"Неверный пароль!\nВход запрещен!"}, NumberedText{32863, u"Отмена"},
        NumberedText{32864, u"Ок"}, NumberedText{32867, u"Закрыть"},
        NumberedText{32871, u"О программе..."},
        NumberedText{32872, u"Сохранить последовательность кадров"},
        NumberedText{32900, u"Не удалось записать файл %s: %s"}, NumberedText{32901, u"нет места на диске"},
        NumberedText{32902, u"файловая система доступна только для чтения"},
        NumberedText{32903, u"нет прав на запись"}, NumberedText{32904, u"на месте файла находится папка"},
        NumberedText{32905, u"превышена дисковая квота"},
        NumberedText{32906, u"превышен допустимый размер файла"}, NumberedText{32907, u"ошибка ввода-вывода"}));

TEST(StringTable, AboutTextHasFourLinesAndTheMakersAddresses)
{
    const QStringList lines = LoadString(str::AboutText).split(QLatin1Char('\n'));
    // An ASSERT, because the indexing below would run out of range with fewer lines.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], QStringLiteral("Программа видеонаблюдения"));
    EXPECT_EQ(lines[1], QStringLiteral("Tovi+ (версия 1.0.2.0)"));
    EXPECT_FALSE(lines[2].isEmpty());
    EXPECT_FALSE(lines[3].isEmpty());
    EXPECT_TRUE(LoadString(str::AboutEmail).contains(QLatin1Char('@')));
    EXPECT_TRUE(LoadString(str::AboutWeb).startsWith(QStringLiteral("http://")));
}

TEST(StringTable, UnknownNumberIsEmptyAndEveryListedNumberHasText)
{
    // An unlisted number gives an empty text, not an error. As the loop below finds no listed text
    // empty, an empty result can only mean an unlisted number.
    EXPECT_FALSE(HasString(32828));
    EXPECT_TRUE(LoadString(32828).isEmpty());
    const std::vector<int> ids = StringIds();
    // A set drops duplicates, so equal sizes mean that no number is listed twice.
    EXPECT_EQ(std::set<int>(ids.begin(), ids.end()).size(), ids.size());
    for (int id : ids)
        EXPECT_FALSE(LoadString(id).isEmpty()) << id;
}

struct FormatCase {
    const char16_t* format;
    std::vector<QString> args;
    const char16_t* expected;
};

class FormatTextCase : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatTextCase, SubstitutesPlainText)
{
    const FormatCase& c = GetParam();
    QString result;
    // A braced argument list has its length fixed in the source, so each count needs its own call.
    // The default branch passes two arguments, so a case with three needs a branch of its own.
    switch (c.args.size()) {
    case 0: result = FormatText(QString::fromUtf16(c.format), {}); break;
    case 1: result = FormatText(QString::fromUtf16(c.format), {c.args[0]}); break;
    default: result = FormatText(QString::fromUtf16(c.format), {c.args[0], c.args[1]}); break;
    }
    EXPECT_EQ(result, QString::fromUtf16(c.expected));
}

// An inserted 100%s%d is not scanned again, %% gives one percent sign, and a placeholder without
// an argument gives nothing. The unknown %x and a lone % at the end stay as written, and the
// argument goes unused.
INSTANTIATE_TEST_SUITE_P(
    Cases, FormatTextCase,
    ::testing::Values(
        FormatCase{u"Название \"%s\"", {QStringLiteral("100%s%d")}, u"Название \"100%s%d\""},
        FormatCase{u"%s и %s", {QStringLiteral("a"), QStringLiteral("%s")}, u"a и %s"},
        FormatCase{u"50%% из %d", {QStringLiteral("7")}, u"50% из 7"},
        FormatCase{u"нет значения: %s.", {}, u"нет значения: ."},
        FormatCase{u"%x и %", {QStringLiteral("a")}, u"%x и %"},
        FormatCase{u"%s", {QString()}, u""}));

TEST(StringTable, FormatStringUsesTheNumberedTextAndNumbers)
{
    EXPECT_EQ(FormatString(str::NameNotUnique, {QStringLiteral("Двор%s")}),
              QStringLiteral("Название камеры \"Двор%s\" не уникально"));
    EXPECT_EQ(TooLongMessage(31), QStringLiteral("Введите не более 31 символов."));
    const qsizetype count = 3;
    // Mixes a signed size, an unsigned number and a UTF-16 literal in one call, so each argument
    // type has to convert to text.
    EXPECT_EQ(FormatText(QStringLiteral("%d из %u: %s"), {count, 7u, u"Двор"}), QStringLiteral("3 из 7: Двор"));
}

} // namespace
} // namespace tovi
