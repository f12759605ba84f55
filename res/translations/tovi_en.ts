<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ru">
<context>
    <name>CAboutDlg</name>
    <message>
        <source>О программе...</source>
        <translation>About...</translation>
    </message>
    <message>
        <source>Данные: </source>
        <translation>Data: </translation>
    </message>
</context>
<context>
    <name>CCameraDlg</name>
    <message>
        <source>Название камеры</source>
        <translation>Camera name</translation>
    </message>
    <message>
        <source>IP адрес : порт</source>
        <translation>IP address : port</translation>
    </message>
    <message>
        <source>Пользователь</source>
        <translation>User</translation>
    </message>
    <message>
        <source>Пароль</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>Ресурс JPEG</source>
        <translation>JPEG path</translation>
    </message>
    <message>
        <source>Добавить камеру</source>
        <translation>Add camera</translation>
    </message>
</context>
<context>
    <name>CGroupDlg</name>
    <message>
        <source>Добавить группу в корень</source>
        <translation>Add the group at the top level</translation>
    </message>
    <message>
        <source>Добавить группу камер</source>
        <translation>Add camera group</translation>
    </message>
    <message>
        <source>Название группы</source>
        <translation>Group name</translation>
    </message>
</context>
<context>
    <name>CHelpDlg</name>
    <message>
        <source>Справка</source>
        <translation>Help</translation>
    </message>
</context>
<context>
    <name>CPasswordDlg</name>
    <message>
        <source>Пароль</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>Введите пароль пользователя</source>
        <translation>Enter the user password</translation>
    </message>
</context>
<context>
    <name>CSettingsDlg</name>
    <message>
        <source>&lt;нет&gt;</source>
        <translation>&lt;none&gt;</translation>
    </message>
    <message>
        <source>Использовать пароль на вход</source>
        <translation>Ask for a password at start</translation>
    </message>
    <message>
        <source>Укажите камеры из списков</source>
        <translation>Choose the cameras from the lists</translation>
    </message>
    <message>
        <source>Настройки</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>Безопасность</source>
        <translation>Security</translation>
    </message>
    <message>
        <source>Схема камер 2+1</source>
        <translation>2+1 camera layout</translation>
    </message>
</context>
<context>
    <name>CTemplateDlg</name>
    <message>
        <source>Шаблоны</source>
        <translation>Templates</translation>
    </message>
    <message>
        <source>Выберите модель камеры</source>
        <translation>Choose the camera model</translation>
    </message>
    <message>
        <source>Обратитесь к разработчику для добавления новых камер</source>
        <translation>Ask the developer to add new cameras</translation>
    </message>
    <message>
        <source>Модель камеры</source>
        <translation>Camera model</translation>
    </message>
    <message>
        <source>Вызов JPEG</source>
        <translation>JPEG request</translation>
    </message>
</context>
<context>
    <name>CToviDlg</name>
    <message>
        <source>Выход</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>Просмотр</source>
        <translation>View</translation>
    </message>
</context>
<context>
    <name>CToviThread</name>
    <message>
        <source>Загрузка...</source>
        <translation>Loading...</translation>
    </message>
    <message>
        <source>Ошибка в IP адреса (имени домена) камеры!</source>
        <translation>Error in the camera&apos;s IP address (domain name)!</translation>
    </message>
    <message>
        <source>Ошибка загрузки...</source>
        <translation>Loading error...</translation>
    </message>
</context>
<context>
    <name>CViewerDlg</name>
    <message>
        <source>Ошибка создания потока!</source>
        <translation>Could not create the thread!</translation>
    </message>
    <message>
        <source>Кадр не сохранён: нет загруженного кадра.</source>
        <translation>Frame not saved: no frame has been loaded.</translation>
    </message>
    <message>
        <source>Кадр не сохранён: файл с таким именем уже есть.</source>
        <translation>Frame not saved: a file with that name already exists.</translation>
    </message>
    <message>
        <source>Кадр не сохранён: не удалось записать файл.</source>
        <translation>Frame not saved: the file could not be written.</translation>
    </message>
</context>
<context>
    <name>MessageBox</name>
    <message>
        <source>Да</source>
        <translation>Yes</translation>
    </message>
    <message>
        <source>Нет</source>
        <translation>No</translation>
    </message>
</context>
<context>
    <name>Pictures</name>
    <message>
        <source>видеонаблюдение</source>
        <translation>video surveillance</translation>
    </message>
</context>
<context>
    <name>StringTable</name>
    <message>
        <source>Введите не более %d символов.</source>
        <translation>Enter no more than %d characters.</translation>
    </message>
    <message>
        <source>Программа видеонаблюдения</source>
        <translation>Video surveillance program</translation>
    </message>
    <message>
        <source>Tovi+ (версия 1.0.2.0)</source>
        <translation>Tovi+ (version 1.0.2.0)</translation>
    </message>
    <message>
        <source>Настройки</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>Добавить группу камер</source>
        <translation>Add camera group</translation>
    </message>
    <message>
        <source>Добавить камеру</source>
        <translation>Add camera</translation>
    </message>
    <message>
        <source>Удалить</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Помощь</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>Снять кадр</source>
        <translation>Take a frame</translation>
    </message>
    <message>
        <source>Не выделена камера для редактирования</source>
        <translation>No camera is selected for editing</translation>
    </message>
    <message>
        <source>Редактировать</source>
        <translation>Edit</translation>
    </message>
    <message>
        <source>Задайте название камеры</source>
        <translation>Enter the camera name</translation>
    </message>
    <message>
        <source>Укажите IP адрес камеры</source>
        <translation>Enter the camera IP address</translation>
    </message>
    <message>
        <source>Задайте название группы</source>
        <translation>Enter the group name</translation>
    </message>
    <message>
        <source>Продолжить</source>
        <translation>Continue</translation>
    </message>
    <message>
        <source>&amp;Файл</source>
        <translation>&amp;File</translation>
    </message>
    <message>
        <source>&amp;Камера</source>
        <translation>&amp;Camera</translation>
    </message>
    <message>
        <source>Пауза</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>Удалить?</source>
        <translation>Delete?</translation>
    </message>
    <message>
        <source>Название камеры &quot;%s&quot; не уникально</source>
        <translation>The camera name &quot;%s&quot; is not unique</translation>
    </message>
    <message>
        <source>IP адрес камеры &quot;%s&quot; не уникален</source>
        <translation>The camera IP address &quot;%s&quot; is not unique</translation>
    </message>
    <message>
        <source>Неверный пароль!
Вход запрещен!</source>
        <translation>Wrong password!
Access denied!</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Ок</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Закрыть</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>О программе...</source>
        <translation>About...</translation>
    </message>
    <message>
        <source>Сохранить последовательность кадров</source>
        <translation>Save a sequence of frames</translation>
    </message>
    <message>
        <source>Не удалось записать файл %s: %s</source>
        <translation>Could not write the file %s: %s</translation>
    </message>
    <message>
        <source>нет места на диске</source>
        <translation>no space left on the disk</translation>
    </message>
    <message>
        <source>файловая система доступна только для чтения</source>
        <translation>the file system is read-only</translation>
    </message>
    <message>
        <source>нет прав на запись</source>
        <translation>no permission to write</translation>
    </message>
    <message>
        <source>на месте файла находится папка</source>
        <translation>a folder stands where the file should be</translation>
    </message>
    <message>
        <source>превышена дисковая квота</source>
        <translation>the disk quota is exceeded</translation>
    </message>
    <message>
        <source>превышен допустимый размер файла</source>
        <translation>the file is larger than allowed</translation>
    </message>
    <message>
        <source>ошибка ввода-вывода</source>
        <translation>input/output error</translation>
    </message>
    <message>
        <source>Параметры просмотра</source>
        <translation>View options</translation>
    </message>
    <message>
        <source>Переподключаться к камере</source>
        <translation>Reconnect to the camera</translation>
    </message>
    <message>
        <source>Не чаще %d кадров в секунду</source>
        <translation>At most %d frames per second</translation>
    </message>
    <message>
        <source>Частота кадров не ограничена</source>
        <translation>Frame rate not limited</translation>
    </message>
    <message>
        <source>Показывать возраст кадра</source>
        <translation>Show the frame&apos;s age</translation>
    </message>
    <message>
        <source>Нет связи %s</source>
        <translation>No connection %s</translation>
    </message>
    <message>
        <source>Кадр %s назад</source>
        <translation>Frame %s ago</translation>
    </message>
    <message>
        <source>HTTP %d: %s</source>
        <translation>HTTP %d: %s</translation>
    </message>
    <message>
        <source>HTTP %d</source>
        <translation>HTTP %d</translation>
    </message>
    <message>
        <source>неверный пользователь или пароль</source>
        <translation>wrong user or password</translation>
    </message>
    <message>
        <source>нет такого ресурса на камере</source>
        <translation>no such resource on the camera</translation>
    </message>
    <message>
        <source>ошибка камеры</source>
        <translation>camera error</translation>
    </message>
    <message>
        <source>ответ камеры — не JPEG</source>
        <translation>the camera&apos;s answer is not a JPEG</translation>
    </message>
    <message>
        <source>слишком много перенаправлений</source>
        <translation>too many redirects</translation>
    </message>
    <message>
        <source>передача прервана</source>
        <translation>transfer broken off</translation>
    </message>
    <message>
        <source>Кадр сохранён: %s</source>
        <translation>Frame saved: %s</translation>
    </message>
    <message>
        <source>Кадр не сохранён: камера ещё не прислала кадр</source>
        <translation>Frame not saved: the camera has not sent a frame yet</translation>
    </message>
    <message>
        <source>Сохранено кадров: %d в %s</source>
        <translation>Frames saved: %d in %s</translation>
    </message>
    <message>
        <source>Не удалось создать временную папку</source>
        <translation>Could not create the temporary folder</translation>
    </message>
    <message>
        <source>Одна камера</source>
        <translation>One camera</translation>
    </message>
    <message>
        <source>Три камеры (2+1)</source>
        <translation>Three cameras (2+1)</translation>
    </message>
    <message>
        <source>Выбрать камеру</source>
        <translation>Choose a camera</translation>
    </message>
    <message>
        <source>Увеличение и сдвиг</source>
        <translation>Zoom and pan</translation>
    </message>
    <message>
        <source>Увеличить</source>
        <translation>Zoom in</translation>
    </message>
    <message>
        <source>Уменьшить</source>
        <translation>Zoom out</translation>
    </message>
    <message>
        <source>Сдвинуть влево</source>
        <translation>Pan left</translation>
    </message>
    <message>
        <source>Сдвинуть вверх</source>
        <translation>Pan up</translation>
    </message>
    <message>
        <source>Сдвинуть вправо</source>
        <translation>Pan right</translation>
    </message>
    <message>
        <source>Сдвинуть вниз</source>
        <translation>Pan down</translation>
    </message>
    <message>
        <source>Открыть папку с данными</source>
        <translation>Open the data folder</translation>
    </message>
    <message>
        <source>Срок действия сертификата камеры истёк</source>
        <translation>The camera&apos;s certificate has expired</translation>
    </message>
    <message>
        <source>Сертификат камеры выдан на другое имя</source>
        <translation>The camera&apos;s certificate is for another name</translation>
    </message>
    <message>
        <source>Сертификат камеры выдан неизвестным центром</source>
        <translation>The camera&apos;s certificate is from an unknown authority</translation>
    </message>
    <message>
        <source>Не удалось установить защищённое соединение</source>
        <translation>Could not set up a secure connection</translation>
    </message>
    <message>
        <source>Ключ сертификата</source>
        <translation>Certificate key</translation>
    </message>
    <message>
        <source>Забыть</source>
        <translation>Forget</translation>
    </message>
    <message>
        <source>не запомнен</source>
        <translation>not remembered</translation>
    </message>
    <message>
        <source>Сетка группы</source>
        <translation>Group grid</translation>
    </message>
    <message>
        <source>Во весь экран</source>
        <translation>Full screen</translation>
    </message>
    <message>
        <source>Показать группу</source>
        <translation>Show group</translation>
    </message>
    <message>
        <source>%1 (клавиша %2)</source>
        <translation>%1 (key %2)</translation>
    </message>
    <message>
        <source>Пробел</source>
        <translation>Space</translation>
    </message>
    <message>
        <source>Язык интерфейса</source>
        <translation>Interface language</translation>
    </message>
    <message>
        <source>Поворот</source>
        <translation>Rotation</translation>
    </message>
    <message>
        <source>Зеркально</source>
        <translation>Mirrored</translation>
    </message>
    <message>
        <source>страница %1 из %2</source>
        <translation>page %1 of %2</translation>
    </message>
    <message>
        <source>Обход</source>
        <translation>Tour</translation>
    </message>
    <message>
        <source>Следующая страница</source>
        <translation>Next page</translation>
    </message>
    <message>
        <source>Предыдущая страница</source>
        <translation>Previous page</translation>
    </message>
    <message>
        <source>Раскладка стены</source>
        <translation>Wall layout</translation>
    </message>
    <message>
        <source>в потоке другая граница кадров</source>
        <translation>the stream uses another frame boundary</translation>
    </message>
    <message>
        <source>в потоке нет границ кадров</source>
        <translation>the stream has no frame boundaries</translation>
    </message>
    <message>
        <source>кадры потока — не JPEG</source>
        <translation>the stream&apos;s frames are not JPEG</translation>
    </message>
    <message>
        <source>кадр потока не кончается</source>
        <translation>a frame of the stream never ends</translation>
    </message>
    <message>
        <source>заголовок кадра потока не кончается</source>
        <translation>a stream frame&apos;s header never ends</translation>
    </message>
    <message>
        <source>кадр больше допустимого размера</source>
        <translation>the frame is larger than allowed</translation>
    </message>
    <message>
        <source>Выход из полноэкранного режима, к сетке группы или из просмотра</source>
        <translation>Leave full screen, go back to the group&apos;s grid, or close the viewer</translation>
    </message>
    <message>
        <source>Копировать</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>Чтобы добавить камеру, нажмите %1</source>
        <translation>To add a camera, press %1</translation>
    </message>
    <message>
        <source>кадр повреждён</source>
        <translation>picture damaged</translation>
    </message>
    <message>
        <source>Сертификат камеры изменился. Если так и должно быть: «Редактировать», «Забыть»</source>
        <translation>The camera&apos;s certificate has changed. If that is intended: “Edit”, “Forget”</translation>
    </message>
    <message>
        <source>Пользователя и пароль не пишите в адресе камеры: укажите их в полях «Пользователь» и «Пароль»</source>
        <translation>Do not write the user and password in the camera&apos;s address: enter them in the “User” and “Password” fields</translation>
    </message>
    <message>
        <source>IPv6 адрес камеры пишется в квадратных скобках: http://[::1]:8080/...</source>
        <translation>Write the camera&apos;s IPv6 address in square brackets: http://[::1]:8080/...</translation>
    </message>
    <message>
        <source>на этом порту камера ждёт https:// — исправьте адрес</source>
        <translation>the camera expects https:// on this port: correct the address</translation>
    </message>
    <message>
        <source>перенаправление на %s, а там нужен свой вход</source>
        <translation>redirected to %s, which asks for a login of its own</translation>
    </message>
    <message>
        <source>Ключ камеры запомнен: %s</source>
        <translation>Camera key remembered: %s</translation>
    </message>
</context>
</TS>
