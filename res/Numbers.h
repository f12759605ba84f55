#pragma once

// The program's numbers, each named once: windows, bars and menus, commands by bar, controls,
// pictures and strings. Windows, the pictures' tables, the dialogs and the tests use these names.
// A window or control carries its number as its object name, so tests find it by the same name.
namespace tovi {

// Windows (dialog templates).
inline constexpr int kDlgTree = 102;
inline constexpr int kDlgSettings = 134;
inline constexpr int kDlgCamera = 138;
inline constexpr int kDlgPassword = 145;
inline constexpr int kDlgViewer = 149;
inline constexpr int kDlgGroup = 152;
inline constexpr int kDlgAbout = 153;
inline constexpr int kDlgHelp = 166;
inline constexpr int kDlgTemplate = 173;
inline constexpr int kDlgViewSettings = 180;

// Toolbars (their buttons are command numbers) and soft-key menu bars.
inline constexpr int kToolbarTree = 133;     // open viewer, settings, about, help
inline constexpr int kToolbarViewer = 150;   // the viewer's bottom bar
inline constexpr int kToolbarZoom = 177;     // the viewer's zoom bar
inline constexpr int kMenuBarOkCancel = 160; // "Ок", "Отмена"
inline constexpr int kMenuBarClose = 161;    // "Закрыть"

// Commands of the tree window's bar and menus.
inline constexpr int kCmdExit = 2; // the caption's "ok" (IDCANCEL)
inline constexpr int kCmdSettings = 32771;
inline constexpr int kCmdAddGroup = 32775;
inline constexpr int kCmdAddCamera = 32777;
inline constexpr int kCmdDelete = 32779;
inline constexpr int kCmdHelp = 32801;
inline constexpr int kCmdEdit = 32807;
inline constexpr int kCmdView = 32828;
inline constexpr int kCmdAbout = 32871;
inline constexpr int kCmdViewSettings = 32960;

// Commands of the viewer's bottom bar, in bar order.
inline constexpr int kCmdContinue = 32814;
inline constexpr int kCmdPause = 32830;
inline constexpr int kCmdSingleView = 32877;
inline constexpr int kCmdLayout21 = 32876;
inline constexpr int kCmdSnapshot = 32803;
inline constexpr int kCmdSaveEvery = 32873;
inline constexpr int kCmdCameraList = 32891;
inline constexpr int kCmdZoomBar = 32887;

// Commands of the zoom bar, in bar order.
inline constexpr int kCmdZoomIn = 32881;
inline constexpr int kCmdZoomOut = 32882;
inline constexpr int kCmdPanLeft = 32883;
inline constexpr int kCmdPanUp = 32884;
inline constexpr int kCmdPanRight = 32885;
inline constexpr int kCmdPanDown = 32886;

// The viewer's additions: a group's grid and full screen; the tree window's command that opens
// a group's grid.
inline constexpr int kCmdGrid = 33000;
inline constexpr int kCmdFullScreen = 33001;
inline constexpr int kCmdShowGroup = 33002;
// The viewer's Escape: out of full screen, else back to the group's grid, else out of the viewer.
inline constexpr int kCmdLeave = 33003;
// A group's wall: its pages, the tour, the layouts with a big tile.
inline constexpr int kCmdNextPage = 33100;
inline constexpr int kCmdPreviousPage = 33101;
inline constexpr int kCmdTour = 33102;
inline constexpr int kCmdWallLayout = 33103;

// Controls.
inline constexpr int kCtlCameraList = 1; // the viewer's camera list
inline constexpr int kCtlTree = 1000;    // the tree window's tree view
inline constexpr int kCtlName = 1003;    // camera or group name
inline constexpr int kCtlAddress = 1005;
inline constexpr int kCtlUser = 1010;
inline constexpr int kCtlPassword = 1014; // the camera's password, and the login password
inline constexpr int kCtlAboutEmail = 1020;
inline constexpr int kCtlAboutText = 1021;
inline constexpr int kCtlAboutWeb = 1022;
inline constexpr int kCtlAboutFolder = 1023; // where the program keeps its files
inline constexpr int kCtlUsePassword = 1035;
inline constexpr int kCtlAddToRoot = 1050;
inline constexpr int kCtlTopLeftCamera = 1052;
inline constexpr int kCtlTopRightCamera = 1053;
inline constexpr int kCtlBottomCamera = 1054;
inline constexpr int kCtlJpegPath = 1055;
inline constexpr int kCtlTemplateButton = 1059;
inline constexpr int kCtlTemplateList = 1060;
inline constexpr int kCtlTitle = 1070; // a dialog's bold title
inline constexpr int kCtlTemplateHint = 1071;
inline constexpr int kCtlPinnedKey = 1110;       // the camera editor's pinned key fingerprint
inline constexpr int kCtlForgetPinnedKey = 1111; // and its button that forgets it
inline constexpr int kCtlReconnect = 1120;       // the viewer's settings
inline constexpr int kCtlFrameCap = 1121;
inline constexpr int kCtlShowAge = 1122;
inline constexpr int kCtlViewerNotice = 1123; // the viewer's save notices
inline constexpr int kCtlLanguage = 1124;     // the view settings' interface language
inline constexpr int kCtlTurn = 1150;         // the camera editor's rotation
inline constexpr int kCtlMirror = 1151;       // and its mirror
inline constexpr int kCtlZoomBar = 59392;

// Icons (16 x 16 logical pixels).
inline constexpr int kIconProgram = 128;
inline constexpr int kIconCamera = 136;  // one camera: tree items of cameras
inline constexpr int kIconCameras = 137; // several cameras: tree items of groups

// Bitmaps.
inline constexpr int kBitmapMakerLogo = 164;   // 64 x 64
inline constexpr int kBitmapSplash = 174;      // 120 x 120
inline constexpr int kBitmapProductLogo = 175; // 64 x 64

} // namespace tovi

// Numbered strings. Menu entries are listed under their command numbers.
namespace tovi::str {

inline constexpr int Settings = 32771;  // "Настройки"
inline constexpr int AddGroup = 32775;  // "Добавить группу камер"
inline constexpr int AddCamera = 32777; // "Добавить камеру"
inline constexpr int Delete = 32779;    // "Удалить"
inline constexpr int Help = 32801;      // "Помощь"
inline constexpr int Snapshot = 32803;  // "Снять кадр"
inline constexpr int NoItemToEdit = 32806; // "Не выделена камера для редактирования"
inline constexpr int Edit = 32807;         // "Редактировать"
inline constexpr int NoCameraName = 32808;    // "Задайте название камеры"
inline constexpr int NoCameraAddress = 32810; // "Укажите IP адрес камеры"
inline constexpr int NoGroupName = 32812;     // "Задайте название группы"
inline constexpr int Continue = 32814;        // "Продолжить"
inline constexpr int FileMenu = 32823;        // "&Файл"
inline constexpr int CameraMenu = 32825;      // "&Камера"
inline constexpr int AboutText = 32827;       // four lines: program, version, maker, years
inline constexpr int AboutEmail = 32829;      // the maker's e-mail address
inline constexpr int Pause = 32830;           // "Пауза"
inline constexpr int ConfirmDelete = 32832;   // "Удалить?"
inline constexpr int NameNotUnique = 32833; // "Название камеры \"%s\" не уникально"
inline constexpr int AddressNotUnique = 32834; // "IP адрес камеры \"%s\" не уникален"
inline constexpr int WrongPassword = 32835;    // "Неверный пароль!\nВход запрещен!"
inline constexpr int AboutWeb = 32836;         // the maker's web address
inline constexpr int Cancel = 32863;           // "Отмена"
inline constexpr int Ok = 32864;               // "Ок"
inline constexpr int Close = 32867;            // "Закрыть"
inline constexpr int About = 32871;            // "О программе..."
inline constexpr int SaveSequence = 32872; // "Сохранить последовательность кадров"

// Failed writes: the report and the reasons a user can meet (system texts for the rest).
inline constexpr int WriteFailed = 32900; // "Не удалось записать файл %s: %s"
inline constexpr int NoSpace = 32901;     // "нет места на диске"
inline constexpr int ReadOnlyFileSystem = 32902; // "файловая система доступна только для чтения"
inline constexpr int NoPermission = 32903;  // "нет прав на запись"
inline constexpr int FolderInPlace = 32904; // "на месте файла находится папка"
inline constexpr int QuotaExceeded = 32905; // "превышена дисковая квота"
inline constexpr int FileTooLarge = 32906;  // "превышен допустимый размер файла"
inline constexpr int InputOutputError = 32907; // "ошибка ввода-вывода"
// Cameras' certificates (https).
inline constexpr int CertificateChanged = 32935; // "Сертификат камеры изменился. ... «Забыть»"
inline constexpr int CertificateExpired = 32936; // "Срок действия сертификата камеры истёк"
inline constexpr int CertificateOtherName = 32937; // "Сертификат камеры выдан на другое имя"
inline constexpr int CertificateUnknownAuthority = 32938; // "Сертификат камеры выдан неизвестным центром"
inline constexpr int CertificateOther = 32939; // "Не удалось установить защищённое соединение"
inline constexpr int PinnedKeyLabel = 32940;  // "Ключ сертификата"
inline constexpr int PinnedKeyForget = 32941; // "Забыть"
inline constexpr int PinnedKeyNone = 32942;   // "не запомнен"
inline constexpr int PinnedKeyCopy = 32943;   // "Копировать"
inline constexpr int NoTempFolder = 32910; // "Не удалось создать временную папку"

// Tooltips of the viewer's buttons the table above does not name, and the about dialog's folder.
inline constexpr int SingleViewTip = 32911;     // "Одна камера"
inline constexpr int Layout21Tip = 32912;       // "Три камеры (2+1)"
inline constexpr int CameraListTip = 32913;     // "Выбрать камеру"
inline constexpr int ZoomBarTip = 32914;        // "Увеличение и сдвиг"
inline constexpr int ZoomInTip = 32915;         // "Увеличить"
inline constexpr int ZoomOutTip = 32916;        // "Уменьшить"
inline constexpr int PanLeftTip = 32917;        // "Сдвинуть влево"
inline constexpr int PanUpTip = 32918;          // "Сдвинуть вверх"
inline constexpr int PanRightTip = 32919;       // "Сдвинуть вправо"
inline constexpr int PanDownTip = 32920;        // "Сдвинуть вниз"
inline constexpr int OpenDataFolderTip = 32921; // "Открыть папку с данными"

// The viewer's settings, the tile's banners and the save notices.
inline constexpr int ViewSettings = 32960;   // "Параметры просмотра"
inline constexpr int Reconnect = 32961;      // "Переподключаться к камере"
inline constexpr int FrameCap = 32962;       // "Не чаще %d кадров в секунду"
inline constexpr int NoFrameCap = 32963;     // "Частота кадров не ограничена"
inline constexpr int ShowAge = 32964;        // "Показывать возраст кадра"
inline constexpr int NoConnection = 32965;   // "Нет связи %s"
inline constexpr int PictureAge = 32966;     // "Кадр %s назад"
inline constexpr int HttpStatusText = 32967; // "HTTP %d: %s"
inline constexpr int HttpStatus = 32968;     // "HTTP %d"
inline constexpr int BadLogin = 32969; // "неверный пользователь или пароль"
inline constexpr int NoSuchResource = 32970; // "нет такого ресурса на камере"
inline constexpr int CameraError = 32971;    // "ошибка камеры"
inline constexpr int NotJpeg = 32972;        // "ответ камеры — не JPEG"
inline constexpr int RedirectLoop = 32973;   // "слишком много перенаправлений"
inline constexpr int TransferBroken = 32974; // "передача прервана"
inline constexpr int FrameSaved = 32975;     // "Кадр сохранён: %s"
inline constexpr int NoFrameYet = 32976; // "Кадр не сохранён: камера ещё не прислала кадр"
inline constexpr int FramesSaved = 32977; // "Сохранено кадров: %d в %s"
// Why a stream gives no picture, a damaged picture, a body over the cap.
inline constexpr int StreamWrongBoundary = 32985; // "в потоке другая граница кадров"
inline constexpr int StreamNoBoundary = 32986;    // "в потоке нет границ кадров"
inline constexpr int StreamNotPictures = 32987;   // "кадры потока — не JPEG"
inline constexpr int FrameDamaged = 32988;        // "кадр повреждён"
inline constexpr int StreamPartNeverEnds = 32989; // "кадр потока не кончается"
inline constexpr int StreamEndlessHeader = 32990; // "заголовок кадра потока не кончается"
inline constexpr int BodyTooLarge = 32991; // "кадр больше допустимого размера"

// The group grid, full screen and the viewer's keys.
inline constexpr int Grid = 33000;       // "Сетка группы"
inline constexpr int FullScreen = 33001; // "Во весь экран"
inline constexpr int ShowGroup = 33002;  // "Показать группу"
inline constexpr int TipWithKey = 33003; // "%1 (клавиша %2)"
inline constexpr int KeySpace = 33004;   // "Пробел"
inline constexpr int Leave = 33006; // "Выход из полноэкранного режима, к сетке группы или из просмотра"
inline constexpr int InterfaceLanguage = 33030; // "Язык интерфейса"
inline constexpr int EmptyTreeHint = 33040; // "Чтобы добавить камеру, нажмите %1"

// Addresses and answers that point at their fix.
inline constexpr int AddressHasLogin = 33050; // "Пользователя и пароль не пишите в адресе камеры: ..."
inline constexpr int AddressBareIpv6 = 33051; // "IPv6 адрес камеры пишется в квадратных скобках: ..."
inline constexpr int HttpsExpected = 33052; // "на этом порту камера ждёт https:// — исправьте адрес"
inline constexpr int LoginElsewhere = 33053; // "перенаправление на %s, а там нужен свой вход"
inline constexpr int KeyLearnt = 33054; // "Ключ камеры запомнен: %s"

// The wall: pages, the tour, the layouts with a big tile; a camera's turn.
inline constexpr int TurnLabel = 33100;    // "Поворот"
inline constexpr int Mirror = 33101;       // "Зеркально"
inline constexpr int PageOf = 33102;       // "страница %1 из %2"
inline constexpr int Tour = 33103;         // "Обход"
inline constexpr int NextPage = 33104;     // "Следующая страница"
inline constexpr int PreviousPage = 33105; // "Предыдущая страница"
inline constexpr int WallLayout = 33106;   // "Раскладка стены"

} // namespace tovi::str
