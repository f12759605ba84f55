/*
 * Turns a string number into the Russian text shown in the interface. The texts sit in one
 * constant table ordered by number, which Find searches by halving; StringById and HasString both
 * rely on it, while StringIds walks the table from start to end. Three numbers have rows with
 * empty text because StringById assembles their content on request, before it looks at the table.
 * Nothing here changes at run time, so there is no setup and no order of calls to keep.
 */
#include "res/StringTable.h"

#include <algorithm>
#include <array>
#include <string_view>

#include <QCoreApplication>

#include "res/ToviMaker.h"

namespace tovi {

namespace {

// One row of the table. Rows are compared by id alone; text plays no part in the order or the
// search.
struct Entry {
    int id;
    // A view that owns nothing. It points into a string literal, which lives as long as the
    // program, so a row must not be given text from a temporary or a local buffer.
    std::u16string_view text;
};

// Sorted by number. The about text and the maker's addresses are built in StringById.
constexpr std::array kTable{
    Entry{str::Settings, u"Настройки"},
    Entry{str::AddGroup, u"Добавить группу камер"},
    Entry{str::AddCamera, u"Добавить камеру"},
    Entry{str::Delete, u"Удалить"},
    Entry{str::Help, u"Помощь"},
    Entry{str::Snapshot, u"Снять кадр"},
    Entry{str::NoItemToEdit, u"Не выделена камера для редактирования"},
    Entry{str::Edit, u"Редактировать"},
    Entry{str::NoCameraName, u"Задайте название камеры"},
    Entry{str::NoCameraAddress, u"Укажите IP адрес камеры"},
    Entry{str::NoGroupName, u"Задайте название группы"},
    Entry{str::Continue, u"Продолжить"},
    Entry{str::FileMenu, u"&Файл"},
    Entry{str::CameraMenu, u"&Камера"},
    Entry{str::AboutText, u""},
    Entry{str::AboutEmail, u""},
    Entry{str::Pause, u"Пауза"},
    Entry{str::ConfirmDelete, u"Удалить?"},
    Entry{str::NameNotUnique, u"Название камеры \"%s\" не уникально"},
    Entry{str::AddressNotUnique, u"IP адрес камеры \"%s\" не уникален"},
    Entry{str::WrongPassword, u"Неверный пароль!\nВход запрещен!"},
    Entry{str::AboutWeb, u""},
    Entry{str::Cancel, u"Отмена"},
    Entry{str::Ok, u"Ок"},
    Entry{str::Close, u"Закрыть"},
    Entry{str::About, u"О программе..."},
    Entry{str::SaveSequence, u"Сохранить последовательность кадров"},
    Entry{str::WriteFailed, u"Не удалось записать файл %s: %s"},
    Entry{str::NoSpace, u"нет места на диске"},
    Entry{str::ReadOnlyFileSystem, u"файловая система доступна только для чтения"},
    Entry{str::NoPermission, u"нет прав на запись"},
    Entry{str::FolderInPlace, u"на месте файла находится папка"},
    Entry{str::QuotaExceeded, u"превышена дисковая квота"},
    Entry{str::FileTooLarge, u"превышен допустимый размер файла"},
    Entry{str::InputOutputError, u"ошибка ввода-вывода"},
    Entry{str::NoTempFolder, u"Не удалось создать временную папку"},
    Entry{str::SingleViewTip, u"Одна камера"},
    Entry{str::Layout21Tip, u"Три камеры (2+1)"},
    Entry{str::CameraListTip, u"Выбрать камеру"},
    Entry{str::ZoomBarTip, u"Увеличение и сдвиг"},
    Entry{str::ZoomInTip, u"Увеличить"},
    Entry{str::ZoomOutTip, u"Уменьшить"},
    Entry{str::PanLeftTip, u"Сдвинуть влево"},
    Entry{str::PanUpTip, u"Сдвинуть вверх"},
    Entry{str::PanRightTip, u"Сдвинуть вправо"},
    Entry{str::PanDownTip, u"Сдвинуть вниз"},
    Entry{str::OpenDataFolderTip, u"Открыть папку с данными"},
    Entry{str::CertificateChanged,
        u"Сертификат камеры изменился. Если так и должно быть: «Редактировать», «Забыть»"},
    Entry{str::CertificateExpired, u"Срок действия сертификата камеры истёк"},
    Entry{str::CertificateOtherName, u"Сертификат камеры выдан на другое имя"},
    Entry{str::CertificateUnknownAuthority, u"Сертификат камеры выдан неизвестным центром"},
    Entry{str::CertificateOther, u"Не удалось установить защищённое соединение"},
    Entry{str::PinnedKeyLabel, u"Ключ сертификата"},
    Entry{str::PinnedKeyForget, u"Забыть"},
    Entry{str::PinnedKeyNone, u"не запомнен"},
    Entry{str::PinnedKeyCopy, u"Копировать"},
    Entry{str::ViewSettings, u"Параметры просмотра"},
    Entry{str::Reconnect, u"Переподключаться к камере"},
    Entry{str::FrameCap, u"Не чаще %d кадров в секунду"},
    Entry{str::NoFrameCap, u"Частота кадров не ограничена"},
    Entry{str::ShowAge, u"Показывать возраст кадра"},
    Entry{str::NoConnection, u"Нет связи %s"},
    Entry{str::PictureAge, u"Кадр %s назад"},
    Entry{str::HttpStatusText, u"HTTP %d: %s"},
    Entry{str::HttpStatus, u"HTTP %d"},
    Entry{str::BadLogin, u"неверный пользователь или пароль"},
    Entry{str::NoSuchResource, u"нет такого ресурса на камере"},
    Entry{str::CameraError, u"ошибка камеры"},
    Entry{str::NotJpeg, u"ответ камеры — не JPEG"},
    Entry{str::RedirectLoop, u"слишком много перенаправлений"},
    Entry{str::TransferBroken, u"передача прервана"},
    Entry{str::FrameSaved, u"Кадр сохранён: %s"},
    Entry{str::NoFrameYet, u"Кадр не сохранён: камера ещё не прислала кадр"},
    Entry{str::FramesSaved, u"Сохранено кадров: %d в %s"},
    Entry{str::StreamWrongBoundary, u"в потоке другая граница кадров"},
    Entry{str::StreamNoBoundary, u"в потоке нет границ кадров"},
    Entry{str::StreamNotPictures, u"кадры потока — не JPEG"},
    Entry{str::FrameDamaged, u"кадр повреждён"},
    Entry{str::StreamPartNeverEnds, u"кадр потока не кончается"},
    Entry{str::StreamEndlessHeader, u"заголовок кадра потока не кончается"},
    Entry{str::BodyTooLarge, u"кадр больше допустимого размера"},
    Entry{str::Grid, u"Сетка группы"},
    Entry{str::FullScreen, u"Во весь экран"},
    Entry{str::ShowGroup, u"Показать группу"},
    Entry{str::TipWithKey, u"%1 (клавиша %2)"},
    Entry{str::KeySpace, u"Пробел"},
    Entry{str::Leave, u"Выход из полноэкранного режима, к сетке группы или из просмотра"},
    Entry{str::InterfaceLanguage, u"Язык интерфейса"},
    Entry{str::EmptyTreeHint, u"Чтобы добавить камеру, нажмите %1"},
    Entry{str::AddressHasLogin,
        u"Пользователя и пароль не пишите в адресе камеры: укажите их в полях «Пользователь» и «Пароль»"},
    Entry{str::AddressBareIpv6, u"IPv6 адрес камеры пишется в квадратных скобках: http://[::1]:8080/..."},
    Entry{str::HttpsExpected, u"на этом порту камера ждёт https:// — исправьте адрес"},
    Entry{str::LoginElsewhere, u"перенаправление на %s, а там нужен свой вход"},
    Entry{str::KeyLearnt, u"Ключ камеры запомнен: %s"},
    Entry{str::TurnLabel, u"Поворот"},
    Entry{str::Mirror, u"Зеркально"},
    Entry{str::PageOf, u"страница %1 из %2"},
    Entry{str::Tour, u"Обход"},
    Entry{str::NextPage, u"Следующая страница"},
    Entry{str::PreviousPage, u"Предыдущая страница"},
    Entry{str::WallLayout, u"Раскладка стены"},
};

// The binary search in Find gives wrong answers on unsorted rows, so a row put in the wrong place
// stops the build here. The comparison is strict, so two neighbours with the same number still
// pass; Find would then return the first of them.
static_assert(
    std::is_sorted(kTable.begin(), kTable.end(), [](const Entry& a, const Entry& b) { return a.id < b.id; }));

// Returns a pointer into the constant table, so it stays valid and the caller frees nothing;
// nullptr means the number has no row.
const Entry* Find(int id)
{
    // Finds the first row whose number is not less than id. In a table of 10, 20 and 30, asking
    // for 20 stops at 20, asking for 25 stops at 30, and asking for 31 gives end().
    const auto it = std::lower_bound(
        kTable.begin(), kTable.end(), id, [](const Entry& e, int value) { return e.id < value; });
    // The end test has to come first, since end() must not be dereferenced. The equality test then
    // rejects a number that falls in a gap, such as 25 landing on 30.
    return it != kTable.end() && it->id == id ? &*it : nullptr;
}

} // namespace

// Placeholders such as %s, %d and %1 come back unfilled, and the caller puts the values in. The
// styles differ between rows, so a change of placeholder in a row must be matched where that
// number is used.
QString StringById(int id)
{
    // These cases must be handled before the lookup: their numbers do have rows, and Find would
    // succeed and yield the empty text.
    switch (id) {
    case str::AboutText:
        // Four lines joined by three line feeds. The first two pass through the installed
        // translators under the context "StringTable" and fall back to the literal when there is
        // no translation, so editing a literal also changes the key that translations are matched
        // by.
        return QCoreApplication::translate("StringTable", "Программа видеонаблюдения") + QLatin1Char('\n')
            + QCoreApplication::translate("StringTable", "Tovi+ (версия 1.0.2.0)") + QLatin1Char('\n')
            + QString::fromUtf8(maker::kName) + QLatin1Char('\n') + QString::fromUtf8(maker::kYears);
    case str::AboutEmail:
        return QString::fromUtf8(maker::kEmail);
    case str::AboutWeb:
        return QString::fromUtf8(maker::kWeb);
    default:
        break;
    }
    const Entry* entry = Find(id);
    // The view is copied into a std::u16string because fromStdU16String takes that type, so the
    // result does not depend on the table's storage.
    return entry ? QString::fromStdU16String(std::u16string(entry->text)) : QString();
}

// Asks only the table, not the switch in StringById. A new assembled string therefore needs a row
// with empty text as well, or it is reported as absent here and left out of StringIds.
bool HasString(int id)
{
    return Find(id) != nullptr;
}

// The ascending order comes from the table itself, as checked at compile time; nothing is sorted
// here. The caller gets its own copy.
std::vector<int> StringIds()
{
    std::vector<int> ids;
    ids.reserve(kTable.size());
    for (const Entry& entry : kTable)
        ids.push_back(entry.id);
    return ids;
}

} // namespace tovi
