#pragma once
// The program's 16 text input fields (player name, save and map names, scenario texts, network
// address, port and phone number, chat...) with their text, caret, font and limits, the field
// being edited, and a short queue of keys for code that reads the keyboard as a stream. The
// window procedure feeds typed characters and editing keys in; views start editing a field, show
// it with its caret, and read the text once the done flag is set.
#include <array>
#include <cstdint>

inline constexpr int32_t kEditFieldCount = 16;
inline constexpr int32_t kEditTextBytes = 250;
inline constexpr int32_t kEditMaxChars = kEditTextBytes - 1;
inline constexpr int32_t kKeyQueueLength = 30;

// Editing keys in the key queue. They carry EDIT_KEY_FLAG so that they never share a code with a
// typed character: the letters of codes 241 to 251 stay letters.
enum : int32_t {
    EDIT_KEY_FLAG = 0x100,
    EDIT_KEY_ENTER = EDIT_KEY_FLAG | 241,
    EDIT_KEY_LEFT = EDIT_KEY_FLAG | 242,
    EDIT_KEY_RIGHT = EDIT_KEY_FLAG | 243,
    EDIT_KEY_UP = EDIT_KEY_FLAG | 244,
    EDIT_KEY_DOWN = EDIT_KEY_FLAG | 245,
    EDIT_KEY_HOME = EDIT_KEY_FLAG | 246,
    EDIT_KEY_END = EDIT_KEY_FLAG | 247,
    EDIT_KEY_BACKSPACE = EDIT_KEY_FLAG | 248,
    EDIT_KEY_DELETE = EDIT_KEY_FLAG | 249,
    EDIT_KEY_PAGE_UP = EDIT_KEY_FLAG | 250,
    EDIT_KEY_PAGE_DOWN = EDIT_KEY_FLAG | 251,
};

enum : int32_t {
    EDIT_ROOM = 0,
    EDIT_FULL = 2,
};

// Characters every general field accepts (8-bit codes of the program's code page).
bool edit_accepts_general(uint8_t ch);
// Characters a file name may hold.
bool edit_accepts_file_name(uint8_t ch);

struct EditBoxes {
    int32_t active;
    int32_t editing;
    int32_t done;
    int32_t locked;
    std::array<int32_t, kEditFieldCount> font;
    std::array<int32_t, kEditFieldCount> max_chars;
    std::array<int32_t, kEditFieldCount> length;
    std::array<int32_t, kEditFieldCount> caret;
    std::array<int32_t, kEditFieldCount> max_width;
    char text[kEditFieldCount][kEditTextBytes];
    std::array<uint16_t, kKeyQueueLength> key_queue;  // typed characters and EDIT_KEY_* codes
    int32_t key_count;

    void construct();
    void begin_edit(int32_t field);
    char* active_text();
    char* field_text(int32_t field);
    int32_t active_font() const;
    void set_field_text(int32_t field, const char* new_text);
    void clear_field(int32_t field);
    void clear_text();
    void set_text(const char* new_text);
    void set_done_flag();
    void caret_left();
    void caret_right();
    void caret_to_start();
    void caret_to_end();
    void handle_key(int32_t code);
    void backspace();
    void delete_at_caret();
    int32_t room_left();
    int32_t caret_x();
    // A typed character (0..255) or an EDIT_KEY_* code.
    void queue_key(int32_t code);
    // The oldest queued code, or -1 when the queue is empty.
    int32_t pop_key();

private:
    bool field_accepts(int32_t field, uint8_t ch) const;
};

struct EditOptions {
    int32_t insert_mode;  // 1 typed characters are inserted, 0 they overwrite
    int32_t reserved;
};

extern EditBoxes edit_boxes;
extern EditOptions edit_options;
