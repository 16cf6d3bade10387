// Where the settings file lives and the operations on it: the default file, and single keys read
// and written through the profile functions.
#pragma once

#include <QString>

#include <string>

namespace gridvane {

// The 53 lines of the default settings file, each ended by CR LF; line 4 names the program's
// folder.
std::string defaultSettingsText(const std::string &programDir);

class SettingsFile {
public:
    // The file sits in the program's folder, as the program has always kept it; when that folder
    // cannot be written (an installed copy) it is kept in the user's configuration folder.
    SettingsFile(const QString &programDir, const QString &baseName);
    // For tests and special set-ups: the settings folder given directly.
    static SettingsFile inFolder(const QString &folder, const QString &programDir,
                                 const QString &baseName);

    QString folder() const { return m_folder; }
    bool inUserConfigFolder() const { return m_userConfig; }
    // "Gridvane.ini" in the settings folder: the default file, the start-up test, AccessIniKey.
    QString fixedPath() const;
    // The executable's base name + ".ini" in the settings folder: the key reads and writes.
    QString IniFilePath() const;
    // The user's configuration folder for the program (~/.config/Gridvane), made if missing.
    static QString userConfigFolder();
    // True when Gridvane.ini exists with the program's section and its version key (what the
    // default file writes); anything less counts as no file.
    bool existsWithContent() const;
    // Removes temporary files that an interrupted write of an earlier run left beside the file.
    void removeStaleTemporaries() const;

    // The value of the key; an empty value is answered by writing key=default and returning
    // default.
    std::string GetIniString(const std::string &section, const std::string &key,
                             const std::string &def);
    void WriteIniString(const std::string &section, const std::string &key,
                        const std::string &value);
    // Writes the default file, replacing any file of that name; a failure is not reported.
    void InitialiseParameterFile();

private:
    SettingsFile() = default;
    QString m_folder, m_programDir, m_baseName;
    bool m_userConfig = false;
};

} // namespace gridvane
