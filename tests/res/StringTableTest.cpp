#include "res/StringTable.h"

#include <set>

#include <QStringList>
#include <QUrl>

#include <gtest/gtest.h>

namespace tovi {
namespace {

struct NumberedText {
    int id;
    const char16_t* text;
};

// A second copy of texts on purpose: these are the handheld's own words, which users of both
// programs read and which must not drift. An edit to the table (a reworded message, a fixed
// "typo" in one of them, a lost character) fails here, where the exact words are on record;
// the table alone would let any change pass.
class StringTableText : public ::testing::TestWithParam<NumberedText> { };

TEST_P(StringTableText, HoldsTheExactText)
{
    // The number is added to the message because the cases are told apart by it.
    EXPECT_EQ(StringById(GetParam().id), QString::fromUtf16(GetParam().text)) << GetParam().id;
}

// The texts are compared as stored, before any use: "%s" has not been filled in yet, the "&" that
// marks the menu key is still there, and line breaks are part of the text.
INSTANTIATE_TEST_SUITE_P(Numbers, StringTableText,
    ::testing::Values(NumberedText{str::Settings, u"Настройки"},
        NumberedText{str::AddGroup, u"Добавить группу камер"},
        NumberedText{str::AddCamera, u"Добавить камеру"}, NumberedText{str::Delete, u"Удалить"},
        NumberedText{str::Help, u"Помощь"}, NumberedText{str::Snapshot, u"Снять кадр"},
        NumberedText{str::NoItemToEdit, u"Не выделена камера для редактирования"},
        NumberedText{str::Edit, u"Редактировать"},
        NumberedText{str::NoCameraName, u"Задайте название камеры"},
        NumberedText{str::NoCameraAddress, u"Укажите IP адрес камеры"},
        NumberedText{str::NoGroupName, u"Задайте название группы"},
        NumberedText{str::Continue, u"Продолжить"}, NumberedText{str::FileMenu, u"&Файл"},
        NumberedText{str::CameraMenu, u"&Камера"}, NumberedText{str::Pause, u"Пауза"},
        NumberedText{str::ConfirmDelete, u"Удалить?"},
        NumberedText{str::NameNotUnique, u"Название камеры \"%s\" не уникально"},
        NumberedText{str::AddressNotUnique, u"IP адрес камеры \"%s\" не уникален"},
        NumberedText{str::WrongPassword, u"Неверный пароль!\nВход запрещен!"},
        NumberedText{str::Cancel, u"Отмена"}, NumberedText{str::Ok, u"Ок"},
        NumberedText{str::Close, u"Закрыть"}, NumberedText{str::About, u"О программе..."},
        NumberedText{str::SaveSequence, u"Сохранить последовательность кадров"},
        NumberedText{str::WriteFailed, u"Не удалось записать файл %s: %s"},
        NumberedText{str::NoSpace, u"нет места на диске"},
        NumberedText{str::ReadOnlyFileSystem, u"файловая система доступна только для чтения"},
        NumberedText{str::NoPermission, u"нет прав на запись"},
        NumberedText{str::FolderInPlace, u"на месте файла находится папка"},
        NumberedText{str::QuotaExceeded, u"превышена дисковая квота"},
        NumberedText{str::FileTooLarge, u"превышен допустимый размер файла"},
        NumberedText{str::InputOutputError, u"ошибка ввода-вывода"}));

TEST(StringTable, AboutTextHasFourLinesAndTheMakersAddresses)
{
    // split keeps empty parts, so an additional line break at the end would give a fifth line and
    // fail the count.
    const QStringList lines = StringById(str::AboutText).split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], QStringLiteral("Программа видеонаблюдения"));
    EXPECT_EQ(lines[1], QStringLiteral("Tovi+ (версия 1.0.2.0)"));
    // The last two lines have to be there, but their wording is left open.
    EXPECT_FALSE(lines[2].isEmpty());
    EXPECT_FALSE(lines[3].isEmpty());
    EXPECT_TRUE(StringById(str::AboutEmail).contains(QLatin1Char('@')));
    // The project's web address, or while it has none the project page installed with it.
    const QUrl web(StringById(str::AboutWeb), QUrl::StrictMode);
    // Strict mode matters here: the tolerant default would correct some mistakes in the address
    // and let it pass as valid.
    EXPECT_TRUE(web.isValid());
    EXPECT_TRUE(QStringList({QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("file")})
                    .contains(web.scheme()))
        << web.toString().toStdString();
    // A placeholder host must not get into the program; a file address has an empty host and
    // passes.
    EXPECT_FALSE(web.host().contains(QStringLiteral("example")));
}

TEST(StringTable, UnknownNumberIsEmptyAndEveryListedNumberHasText)
{
    // A command number that is no text: HasString says so, and StringById answers with an empty
    // string instead of failing.
    EXPECT_FALSE(HasString(kCmdView));
    EXPECT_TRUE(StringById(kCmdView).isEmpty());
    const std::vector<int> ids = StringIds();
    // A set drops repeated numbers, so equal sizes mean that none is listed twice.
    EXPECT_EQ(std::set<int>(ids.begin(), ids.end()).size(), ids.size());
    for (int id : ids)
        EXPECT_FALSE(StringById(id).isEmpty()) << id;
}

} // namespace
} // namespace tovi
