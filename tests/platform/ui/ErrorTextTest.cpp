/*
 * Checks the text SystemErrorText gives for an error code, and the sentence WriteFailedText builds
 * from it and a file name. Common write failures have fixed Russian texts; the others take the C
 * library's message, in Russian where the system offers it. Besides tables of constants, one test
 * takes its codes from system calls that really fail.
 */
#include "platform/ui/ErrorText.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <future>
#include <locale.h>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/support/store/FileSizeLimit.h"
#include "tests/support/store/TempDir.h"

namespace tovi {
namespace {

struct ReasonCase {
    int error;
    const char16_t* text;
};

class ErrorTextReason : public ::testing::TestWithParam<ReasonCase> { };

TEST_P(ErrorTextReason, FailuresAUserMeetsAreToldInRussian)
{
    const QString expected = QString::fromUtf16(GetParam().text);
    EXPECT_EQ(SystemErrorText({GetParam().error, std::generic_category()}), expected);
    // On this platform both categories carry errno values, so the same number must give the same
    // text through either.
    EXPECT_EQ(SystemErrorText({GetParam().error, std::system_category()}), expected);
    EXPECT_EQ(WriteFailedText(QStringLiteral("/папка/Tovi.cdb"), {GetParam().error, std::generic_category()}),
        QStringLiteral("Не удалось записать файл /папка/Tovi.cdb: ") + expected);
}

INSTANTIATE_TEST_SUITE_P(Errors, ErrorTextReason,
    ::testing::Values(ReasonCase{ENOSPC, u"нет места на диске"},
        ReasonCase{EROFS, u"файловая система доступна только для чтения"},
        ReasonCase{EACCES, u"нет прав на запись"}, ReasonCase{EPERM, u"нет прав на запись"},
        ReasonCase{EISDIR, u"на месте файла находится папка"},
        ReasonCase{EDQUOT, u"превышена дисковая квота"},
        ReasonCase{EFBIG, u"превышен допустимый размер файла"}, ReasonCase{EIO, u"ошибка ввода-вывода"}));

// Finds out by trying to build the locale. newlocale does not switch the process or thread to it,
// and the object is freed at once because only its existence matters.
bool HasRussianLocale()
{
    const locale_t russian = newlocale(LC_MESSAGES_MASK | LC_CTYPE_MASK, "ru_RU.UTF-8", locale_t(nullptr));
    if (russian)
        freelocale(russian);
    return russian != nullptr;
}

TEST(ErrorText, OtherFailuresKeepTheSystemsTextWithoutARussianLocale)
{
    if (HasRussianLocale())
        GTEST_SKIP() << "this system has a Russian locale";
    // None of these four is in the table above, so the code's own message is expected.
    for (const int error : {ENOTDIR, ENAMETOOLONG, ELOOP, EEXIST}) {
        const std::error_code code(error, std::generic_category());
        EXPECT_EQ(SystemErrorText(code), QString::fromStdString(code.message())) << error;
    }
    // Another category's number 1 is not EPERM.
    const std::error_code future = std::make_error_code(std::future_errc::future_already_retrieved);
    EXPECT_EQ(SystemErrorText(future), QString::fromStdString(future.message()));
}

// The texts for failures the system really reports: a write past the file size limit and a
// folder opened for writing.
TEST(ErrorText, RealFailuresGetTheirRussianReason)
{
    test::TempDir dir;
    const std::filesystem::path file = dir / "big";
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    int error = 0;
    {
        test::FileSizeLimit limit(10);
        ASSERT_TRUE(limit.Ok());
        const char bytes[20] = {};
        // A write that meets the limit part way stores what fits and returns that count, so it is
        // the second write, starting at the limit, that fails. If no write fails, error stays 0
        // and the text below does not match.
        if (::write(fd, bytes, sizeof bytes) >= 0 && ::write(fd, bytes, sizeof bytes) < 0)
            error = errno;
    }
    ::close(fd);
    EXPECT_EQ(SystemErrorText({error, std::generic_category()}),
        QStringLiteral("превышен допустимый размер файла"));

    // A folder cannot be opened for writing, which gives EISDIR. No other call may come between
    // this one and the use of errno below.
    ASSERT_LT(::open(dir.Path().c_str(), O_WRONLY | O_CLOEXEC), 0);
    EXPECT_EQ(
        SystemErrorText({errno, std::generic_category()}), QStringLiteral("на месте файла находится папка"));
}

// Last in this file: once found, the Russian messages stay for the process.
TEST(ErrorText, OtherFailuresComeFromTheCLibrarysRussianMessagesWhereTheSystemHasThem)
{
    // Declared outside the block, so the folder outlives it and is still there when the messages
    // are looked up.
    test::TempDir locales;
    if (!HasRussianLocale()) {
        // A Russian locale of the test's own: the C library looks in LOCPATH first.
        const std::string make
            = "localedef -i ru_RU -f UTF-8 '" + (locales / "ru_RU.UTF-8").string() + "' 2>/dev/null";
        if (std::system(make.c_str()) != 0 || !std::filesystem::exists(locales / "ru_RU.UTF-8"))
            GTEST_SKIP() << "no localedef here to make a Russian locale";
        ASSERT_EQ(::setenv("LOCPATH", locales.Path().c_str(), 1), 0);
    }
    // Both texts are fetched while LOCPATH still leads to the test's own locale, before it is
    // unset.
    const QString missing = SystemErrorText({ENOENT, std::generic_category()});
    const QString refused = SystemErrorText({ECONNREFUSED, std::system_category()});
    ::unsetenv("LOCPATH");
    // A locale made by localedef does not contain the translated error messages; they come from
    // libc.mo, and without that file there is no Russian text to expect.
    if (!std::filesystem::exists("/usr/share/locale/ru/LC_MESSAGES/libc.mo"))
        GTEST_SKIP() << "the C library's Russian messages are not installed";
    EXPECT_EQ(missing, QStringLiteral("Нет такого файла или каталога"));
    EXPECT_EQ(refused, QStringLiteral("В соединении отказано"));
    EXPECT_EQ(
        SystemErrorText({EISDIR, std::generic_category()}), QStringLiteral("на месте файла находится папка"))
        << "the mapped ones keep their own texts";
}

} // namespace
} // namespace tovi
