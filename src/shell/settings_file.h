// Where the settings file lives and the operations on it: the default file, and single keys read
// and written through the profile functions.
#pragma once

#include <QString>

#include <optional>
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
    // Whether the user's folder was taken because the program's folder cannot be written.
    bool programFolderUnwritable() const { return m_unwritable; }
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

    // Between beginBatch() and endBatch() the reads and writes of single keys work on the file's
    // content in memory, and endBatch() writes it back in one replace if anything changed: the
    // same bytes as key-by-key writes, one write (and one pair of syncs) instead of one per key.
    // A file that cannot be read is worked key by key, as without a batch.
    void beginBatch();
    void endBatch();
    // How many times the key file has been replaced (for the tests and the benchmark).
    int keyFileWrites() const { return m_writes; }

private:
    SettingsFile() = default;
    std::optional<std::string> m_batch; // the key file's content while a batch is open
    bool m_batchChanged = false;
    int m_writes = 0;
    QString m_folder, m_programDir, m_baseName;
    bool m_userConfig = false;
    bool m_unwritable = false;
};

} // namespace gridvane
