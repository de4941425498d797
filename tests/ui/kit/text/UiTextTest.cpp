// Texts of the window layer from the string tables.

#include <gtest/gtest.h>

#include "ui/UiTestSupport.hpp"
#include "ui/kit/text/UiText.hpp"

namespace velmar::ui {
namespace {

TEST(UiText, SharedTableFirstThenTheWindowLayersOwn) {
    EXPECT_EQ(UiText(204), "Работа с архивом информации");
    EXPECT_EQ(UiText(text::kYes), "Да");
    EXPECT_EQ(UiFormat(text::kFileNotFound, {"PREOBR.INI"}), "Файл PREOBR.INI не найден !");
    EXPECT_TRUE(UiText(987654).empty());
}

}  // namespace
}  // namespace velmar::ui
