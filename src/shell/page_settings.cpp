/*
 * Binds page controls to settings keys as get and set pairs, and moves their values between the
 * controls and the settings file. ReadIniFile runs every key of every page inside one batch, so
 * the entries added for missing keys reach the file in one replace. WriteIniFile writes only the
 * pages whose change flag is 1, also in one batch. A key marked lineReader is read through
 * profile::AccessIniKey on Gridvane.ini instead of through the batch, so the batch is written out
 * and reopened around that key.
 */
#include "shell/page_settings.h"

#include "shell/controls/check_box.h"
#include "shell/controls/combo.h"
#include "shell/controls/option_button.h"
#include "shell/controls/text_input.h"
#include "support/legacy_numbers.h"
#include "support/profile.h"

#include <QFileInfo>

namespace gridvane {

std::optional<bool> readBoolean(const std::string &text) {
    std::string t;
    // Only ASCII letters are raised to capitals, so "true", "True" and "TRUE" all match; every
    // other byte stays as it is.
    for (char c : text)
        t.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c);
    if (t == "TRUE")
        return true;
    if (t == "FALSE")
        return false;
    // The number is parsed from the original text: "0" gives false, "1" or "2" gives true, and
    // text that is neither word nor number gives nullopt.
    if (auto v = legacy::parseDecimal(text))
        return *v != 0;
    return std::nullopt;
}

SettingKey textKey(const std::string &key, TextInput *box, bool trimOnWrite) {
    return SettingKey{key,
                      [box, trimOnWrite] {
                          QString t = box->text();
                          if (trimOnWrite) {
                              // Only spaces are stripped, not tabs: "  12.5 " is written as
                              // "12.5".
                              while (t.startsWith(QLatin1Char(' ')))
                                  t.remove(0, 1);
                              while (t.endsWith(QLatin1Char(' ')))
                                  t.chop(1);
                          }
                          return t.toStdString();
                      },
                      [box](const std::string &v) {
                          box->setText(QString::fromStdString(v));
                          return true;
                      }};
}

SettingKey optionKey(const std::string &key, OptionButton *option) {
    return SettingKey{key, [option] { return std::string(option->value() ? "True" : "False"); },
                      [option](const std::string &v) {
                          auto b = readBoolean(v);
                          if (!b)
                              return false;
                          option->setValue(*b);
                          return true;
                      }};
}

SettingKey checkKey(const std::string &key, CheckBox *box) {
    return SettingKey{key, [box] { return std::to_string(box->value()); },
                      [box](const std::string &v) {
                          auto n = legacy::toInt32(v);
                          if (!n)
                              return false;
                          box->setValue(*n);
                          return true;
                      }};
}

SettingKey listKey(const std::string &key, Combo *list) {
    return SettingKey{key, [list] { return std::to_string(list->listIndex()); },
                      [list](const std::string &v) {
                          auto n = legacy::toInt16(v);
                          if (!n)
                              return false;
                          list->setListIndex(*n);
                          return true;
                      }};
}

void ReadIniFile(SettingsFile &file, const std::vector<PageSettings> &pages) {
    // The missing keys the reads add are written in one go, at the end.
    file.beginBatch();
    for (const PageSettings &page : pages) {
        for (const SettingKey &k : page.keys) {
            std::string value;
            if (k.lineReader) {
                // This reader reads the file itself: what the batch holds goes there first.
                file.endBatch();
                file.beginBatch();
                // Start-up reads report nothing; the control receives the result even when empty.
                const QFileInfo fixed(file.fixedPath());
                profile::AccessIniKey(fixed.absolutePath().toStdString(),
                                      fixed.fileName().toStdString(), page.section, k.key, value,
                                      1);
            } else {
                // The default is empty, so a missing or empty key comes back empty and is added to
                // the batch as "key=".
                value = file.GetIniString(page.section, k.key, "");
            }
            // The setter's result is ignored; text that cannot be converted leaves the control's
            // value unchanged.
            k.set(value);
        }
    }
    file.endBatch();
}

void WriteIniFile(SettingsFile &file, const std::vector<PageSettings> &pages, WindowState &state) {
    // Every changed page in one replace of the file.
    file.beginBatch();
    for (const PageSettings &page : pages) {
        // Only a flag of exactly 1 writes the page; 0 or any other value skips it.
        if (state.Changes(page.page) != 1)
            continue;
        for (const SettingKey &k : page.keys)
            file.WriteIniString(page.section, k.key, k.get());
    }
    file.endBatch();
}

} // namespace gridvane
