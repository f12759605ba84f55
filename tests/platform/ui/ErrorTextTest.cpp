#include "platform/ui/ErrorText.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <future>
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

TEST(ErrorText, OtherFailuresKeepTheSystemsText)
{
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
        if (::write(fd, bytes, sizeof bytes) >= 0 && ::write(fd, bytes, sizeof bytes) < 0)
            error = errno;
    }
    ::close(fd);
    EXPECT_EQ(SystemErrorText({error, std::generic_category()}),
        QStringLiteral("превышен допустимый размер файла"));

    ASSERT_LT(::open(dir.Path().c_str(), O_WRONLY | O_CLOEXEC), 0);
    EXPECT_EQ(
        SystemErrorText({errno, std::generic_category()}), QStringLiteral("на месте файла находится папка"));
}

} // namespace
} // namespace tovi
