// SPDX-License-Identifier: MIT
#pragma once
// The texts and positions of the screens that frame the calculations: the template, the title
// prompt, the main menu and the closing screen. All texts are code page 437.

#include <array>
#include <cstddef>
#include <string_view>

namespace veldrano::screen_texts {

// move_cursor(row, column), then show_text(text, newline).
struct Line {
    int row = 0;
    int column = 0;
    std::string_view text;
};

inline constexpr std::string_view title = "Veldrano Program";
inline constexpr std::string_view version = "Version 1.02";
// What the program does, in 58 characters: it fills columns 12 to 69.
inline constexpr std::string_view notice =
    "Areas, volumes, geometry, simple math and unit conversions";
static_assert(notice.size() == 58);

// The double-line box characters of code page 437.
namespace box {
inline constexpr char top_left = '\xC9';        // ╔
inline constexpr char horizontal = '\xCD';      // ═
inline constexpr char top_right = '\xBB';       // ╗
inline constexpr char vertical = '\xBA';        // ║
inline constexpr char junction_left = '\xCC';   // ╠
inline constexpr char junction_right = '\xB9';  // ╣
inline constexpr char bottom_left = '\xC8';     // ╚
inline constexpr char bottom_right = '\xBC';    // ╝
}  // namespace box

// A frame row: its first character, 78 times "═", its last character; 80 in all.
class FrameRow {
  public:
    constexpr FrameRow(char first, char last) {
        text_.fill(box::horizontal);
        text_.front() = first;
        text_.back() = last;
    }
    constexpr std::string_view view() const { return {text_.data(), text_.size()}; }

  private:
    std::array<char, 80> text_{};
};

inline constexpr FrameRow frame_top{box::top_left, box::top_right};
inline constexpr FrameRow frame_separator{box::junction_left, box::junction_right};
inline constexpr FrameRow frame_bottom{box::bottom_left, box::bottom_right};
inline constexpr std::string_view frame_side{&box::vertical, 1};

// The template drawn at the top of every screen but the closing one: texts first, frame after.
inline constexpr std::array<Line, 12> header{{
    {5, 25, title},
    {6, 34, version},
    {8, 12, notice},
    {4, 1, frame_top.view()},
    {5, 1, frame_side},
    {5, 80, frame_side},
    {6, 1, frame_side},
    {6, 80, frame_side},
    {7, 1, frame_separator.view()},
    {8, 1, frame_side},
    {8, 80, frame_side},
    {9, 1, frame_bottom.view()},
}};

// The prompts on row 24 that wait for Enter, each into a single.
struct EnterPrompt {
    int row = 24;
    int column = 0;
    std::string_view text;
};
inline constexpr EnterPrompt title_prompt{24, 10, "Press the enter key to continue..."};
inline constexpr EnterPrompt return_prompt{24, 10,
                                           "Press the enter key to return to the main menu..."};
inline constexpr EnterPrompt exit_prompt{24, 28, "Press the enter key to exit..."};

inline constexpr std::array<Line, 6> main_menu{{
    {13, 10, "Please select your option now..."},
    {15, 10, "1. Calculate the area or volume of a geometric figure."},
    {16, 10, "2. Make a miscellaneous geometric calculation."},
    {17, 10, "3. Do simple math computations."},
    {18, 10, "4. Do miscellaneous conversions."},
    {21, 10, "Any other key to exit."},
}};
inline constexpr Line main_menu_prompt{23, 10, "Enter your choice now"};

// The closing screen: frame first, texts after.
inline constexpr std::array<Line, 14> closing{{
    {1, 1, frame_top.view()},
    {2, 1, frame_side},
    {2, 80, frame_side},
    {3, 1, frame_side},
    {3, 80, frame_side},
    {4, 1, frame_side},
    {4, 80, frame_side},
    {5, 1, frame_separator.view()},
    {6, 1, frame_side},
    {6, 80, frame_side},
    {7, 1, frame_bottom.view()},
    {2, 28, title},
    {3, 33, version},
    {6, 12, notice},
}};

}  // namespace veldrano::screen_texts
