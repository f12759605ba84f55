#pragma once

#include <QString>

#include <vector>

// The program's numbered strings. Menu entries are listed under their command numbers.
namespace tovi::str {

inline constexpr int Settings = 32771;          // "Настройки"
inline constexpr int AddGroup = 32775;          // "Добавить группу камер"
inline constexpr int AddCamera = 32777;         // "Добавить камеру"
inline constexpr int Delete = 32779;            // "Удалить"
inline constexpr int Help = 32801;              // "Помощь"
inline constexpr int Snapshot = 32803;          // "Снять кадр"
inline constexpr int NoItemToEdit = 32806;      // "Не выделена камера для редактирования"
inline constexpr int Edit = 32807;              // "Редактировать"
inline constexpr int NoCameraName = 32808;      // "Задайте название камеры"
inline constexpr int NoCameraAddress = 32810;   // "Укажите IP адрес камеры"
inline constexpr int NoGroupName = 32812;       // "Задайте название группы"
inline constexpr int Continue = 32814;          // "Продолжить"
inline constexpr int FileMenu = 32823;          // "&Файл"
inline constexpr int CameraMenu = 32825;        // "&Камера"
inline constexpr int AboutText = 32827;         // four lines: program, version, maker, years
inline constexpr int AboutEmail = 32829;        // the maker's e-mail address
inline constexpr int Pause = 32830;             // "Пауза"
inline constexpr int ConfirmDelete = 32832;     // "Удалить?"
inline constexpr int NameNotUnique = 32833;     // "Название камеры \"%s\" не уникально"
inline constexpr int AddressNotUnique = 32834;  // "IP адрес камеры \"%s\" не уникален"
inline constexpr int WrongPassword = 32835;     // "Неверный пароль!\nВход запрещен!"
inline constexpr int AboutWeb = 32836;          // the maker's web address
inline constexpr int Cancel = 32863;            // "Отмена"
inline constexpr int Ok = 32864;                // "Ок"
inline constexpr int Close = 32867;             // "Закрыть"
inline constexpr int About = 32871;             // "О программе..."
inline constexpr int SaveSequence = 32872;      // "Сохранить последовательность кадров"

// Failed writes: the report and the reasons a user can meet (system texts for the rest).
inline constexpr int WriteFailed = 32900;        // "Не удалось записать файл %s: %s"
inline constexpr int NoSpace = 32901;            // "нет места на диске"
inline constexpr int ReadOnlyFileSystem = 32902; // "файловая система доступна только для чтения"
inline constexpr int NoPermission = 32903;       // "нет прав на запись"
inline constexpr int FolderInPlace = 32904;      // "на месте файла находится папка"
inline constexpr int QuotaExceeded = 32905;      // "превышена дисковая квота"
inline constexpr int FileTooLarge = 32906;       // "превышен допустимый размер файла"
inline constexpr int InputOutputError = 32907;   // "ошибка ввода-вывода"

} // namespace tovi::str

namespace tovi {

/// The text of a numbered string; an empty string for a number the table does not hold.
QString StringById(int id);

/// True when the table holds the number (its text may still be empty).
bool HasString(int id);

/// Every number of the table, ascending.
std::vector<int> StringIds();

} // namespace tovi
