/*
 * Tests the interface texts: loading a language file from the given folder over the built-in
 * defaults, the texts for result codes, device names and data types, and the log that names its
 * file after the moment it opens. Lookups in a loaded file ignore the case of section and key
 * names, and a text known to neither the file nor the defaults is an empty string.
 */
#include "link/LinkTexts.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "TestSupport.hpp"
#include "link/LinkLog.hpp"
#include "link/LinkVocabulary.hpp"

namespace velmar::link {
namespace {

TEST(LinkTexts, Load_fileOverridesKeyByKeyAndTheRestKeepDefaults) {
    test::TempDir dir;
    // cp1251 "Стоп" for one key.
    std::ofstream(dir / "link.lng", std::ios::binary)
        << "[LinkUtil]\r\nErrorLinkStopingStr=\xD1\xF2\xEE\xEF\r\n";
    // Only the one key in the file is replaced; -60 and keys of other sections still answer their
    // built-in texts.
    const LinkTexts texts = LinkTexts::Load(dir.path());
    EXPECT_EQ(ResultText(texts, -69), "Стоп");
    EXPECT_EQ(ResultText(texts, -60), "Прибор не найден");
    EXPECT_EQ(texts.Get("InterfaceSetup", "InterfaceSetupDlgCaption"), "Установки");
}

TEST(LinkTexts, Load_servesEveryKeyOfTheFileAlsoThoseWithoutADefault) {
    test::TempDir dir;
    // cp1251 "Сколько считать" for a key that only the window's own text backs; the first of two
    // spellings wins.
    std::ofstream(dir / "link.lng", std::ios::binary)
        << "[selectnode]\r\nSelectNodeDlgCaption=\xD1\xEA\xEE\xEB\xFC\xEA\xEE "
           "\xF1\xF7\xE8\xF2\xE0\xF2\xFC\r\n"
        << "SELECTNODEDLGCAPTION=second\r\n[Other]\r\nOwnKey=x\r\n";
    // Confirms that no built-in text exists for this key, so the match below can only come from
    // the file.
    ASSERT_TRUE(LinkTexts::Default("SelectNode", "SelectNodeDlgCaption").empty());
    const LinkTexts texts = LinkTexts::Load(dir.path());
    EXPECT_EQ(texts.Get("SelectNode", "SelectNodeDlgCaption"), "Сколько считать");
    // Sections and keys the defaults never name are still served.
    EXPECT_EQ(texts.Get("other", "ownkey"), "x");
    // A key absent from the file but with a default still answers that default.
    EXPECT_EQ(texts.Get("SelectNode", "BtnOkCaption"), "Ok");
    EXPECT_EQ(texts.Get("SelectNode", "NoSuchKey"), "");
}

TEST(LinkTexts, Load_ignoresTheCurrentDirectory) {
    test::TempDir dir;
    std::ofstream(dir / "link.lng", std::ios::binary) << "[LinkUtil]\r\nErrorOkStr=cwd\r\n";
    // The current directory is switched to a folder holding a link.lng, then restored right after
    // the load.
    const auto before = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    // The INI subfolder has no link.lng. Getting the built-in text back shows that the file in the
    // current directory is not read.
    const LinkTexts texts = LinkTexts::Load(dir / "INI");
    std::filesystem::current_path(before);
    EXPECT_EQ(ResultText(texts, 1), "Операция выполнена успешно");
}

TEST(LinkVocabulary, ResultText_everyCodeAndTheUnknownOnes) {
    // A default-constructed LinkTexts serves only the built-in texts.
    const LinkTexts texts;
    // -1, -2 and 107 have no text of their own and share the unknown-error text.
    const std::pair<int, const char*> cases[] = {
        {1, "Операция выполнена успешно"},
        {0, "Внутренняя ошибка программы"},
        {-46, "Ошибка при чтении файла маршрута"},
        {-64, "Ошибка при расчете контрольной суммы"},
        {-71, "Прибор не отвечает"},
        {-82, "Ошибка при инициализации драйвера LPT порта"},
        {-83, "Ошибка при инициализации драйвера USB порта"},
        {-203, "Неопределена функция для трансляции маршрута"},
        {-1, "Неизвестная ошибка"},
        {-2, "Неизвестная ошибка"},
        {107, "Неизвестная ошибка"},
    };
    for (const auto& [c, text] : cases) {
        EXPECT_EQ(ResultText(texts, c), text) << c;
    }
}

TEST(LinkVocabulary, Names_devicesAndDataTypes) {
    const LinkTexts texts;
    EXPECT_EQ(DeviceName(texts, 71), "Ordyn-8");
    EXPECT_EQ(DeviceName(texts, 140), "Dolmis-2");
    EXPECT_EQ(DeviceName(texts, 4096), "Неизвестный прибор");
    EXPECT_EQ(DataTypeName(texts, 0), "Замер");
    // With a third argument of 40, type 0 gets a different name.
    EXPECT_EQ(DataTypeName(texts, 0, 40), "Сигнал");
    EXPECT_EQ(DataTypeName(texts, 27), "Ток");
    // A type with no name gives an empty string.
    EXPECT_EQ(DataTypeName(texts, 4), "");
    // A version number is shown as its hundreds, a point and two digits.
    EXPECT_EQ(VersionText(106), "1.06");
    EXPECT_EQ(VersionText(201), "2.01");
    for (int t : {0, 2, 3, 7, 11, 12, 18, 19, 22, 28}) {
        EXPECT_TRUE(IsReadableDataType(t)) << t;
    }
    for (int t : {1, 4, 5, 8, 9, 10, 14, 29, 255}) {
        EXPECT_FALSE(IsReadableDataType(t)) << t;
    }
}

TEST(LinkLog, OpenIn_namesTheFileByTheMomentAndStampsLines) {
    test::TempDir dir;
    std::filesystem::path path;
    {
        LinkLog log = LinkLog::OpenIn(dir / "log");
        path = log.Path();
        log.Write("StartRead106 5");
        log.Write("Stop");
    }
    ASSERT_FALSE(path.empty());
    const std::string name = path.filename().string();
    // "yyyy-mm-dd hh.mm.ss.log"
    ASSERT_EQ(name.size(), 23u) << name;
    EXPECT_EQ(name[4], '-');
    EXPECT_EQ(name[10], ' ');
    EXPECT_EQ(name[13], '.');
    EXPECT_EQ(name.substr(19), ".log");
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    // Each line is an 8-character time stamp, a space and the text, so the 14-character message
    // gives 8 + 1 + 14 = 23.
    ASSERT_EQ(line.size(), 9u + 14u);
    EXPECT_EQ(line[2], ':');
    EXPECT_EQ(line[5], ':');
    EXPECT_EQ(line.substr(8), " StartRead106 5");
    std::getline(in, line);
    EXPECT_EQ(line.substr(8), " Stop");
    // A second log in the same second gets a name of its own.
    LinkLog a = LinkLog::OpenIn(dir / "log");
    LinkLog b = LinkLog::OpenIn(dir / "log");
    EXPECT_NE(a.Path(), b.Path());
}

}  // namespace
}  // namespace velmar::link
