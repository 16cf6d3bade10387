// Loading every page's inputs from the settings file at start-up and writing back the sections
// of the pages whose inputs changed at closing. Each page lists its keys; this is the one
// mechanism that reads and writes them.
#pragma once

#include "shell/settings_file.h"
#include "shell/window_state.h"

#include <functional>
#include <string>
#include <vector>

namespace gridvane {

class TextInput;
class OptionButton;
class CheckBox;
class Combo;

struct SettingKey {
    std::string key;
    // The value to write at closing.
    std::function<std::string()> get;
    // Applies the text read at start-up; returns false when the text cannot be converted, in
    // which case the control keeps its value.
    std::function<bool(const std::string &)> set;
    // The one key read by the line reader of the settings module instead of the profile read.
    bool lineReader = false;
};

struct PageSettings {
    PageId page;
    std::string section;
    std::vector<SettingKey> keys;
};

// Keys bound to the pages' controls.
// A text box; `trimOnWrite` writes the text without blanks at both ends.
SettingKey textKey(const std::string &key, TextInput *box, bool trimOnWrite);
// An option button, written "True" or "False"; read as a Boolean (True/False in any case, or a
// number: 0 is False). Setting it raises no click.
SettingKey optionKey(const std::string &key, OptionButton *option);
// A check box value 0, 1 or 2, read as a 32-bit whole number.
SettingKey checkKey(const std::string &key, CheckBox *box);
// A list position from 0, read as a 16-bit whole number; a position outside the list is refused
// by the list itself.
SettingKey listKey(const std::string &key, Combo *list);

// Booleans as the settings file writes and reads them.
std::optional<bool> readBoolean(const std::string &text);

void ReadIniFile(SettingsFile &file, const std::vector<PageSettings> &pages);
void WriteIniFile(SettingsFile &file, const std::vector<PageSettings> &pages, WindowState &state);

} // namespace gridvane
