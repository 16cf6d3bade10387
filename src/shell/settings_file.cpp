/*
 * Decides which folder holds the settings, builds the default Gridvane.ini text, and reads and
 * writes single keys through the profile functions. Two paths are kept: fixedPath() for the
 * default file, the start-up test and AccessIniKey, and IniFilePath() for key reads and writes.
 * Between beginBatch and endBatch the key file's bytes are held in m_batch. GetIniString and
 * WriteIniString then work on that copy, and endBatch replaces the file once if the copy changed.
 * m_writes counts each replace of the key file.
 */
#include "shell/settings_file.h"

#include "support/durable_file.h"
#include "support/message.h"
#include "support/profile.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace gridvane {

std::string defaultSettingsText(const std::string &programDir) {
    const char *const lines[] = {
        "----------公用参数设置-----------",
        "[GridvaneProfessional]",
        "Ver=1.30",
        nullptr, // InstallDir=
        "WNL_Add= 0",
        "WindowsState=On",
        "CurrentWindows=PointMap",
        "SelectCard=1",
        "",
        "----------计算点所在图幅-----------",
        "[PointMap]",
        "经度L=",
        "纬度B=",
        "对比=True",
        "新=False",
        "旧=False",
        "显示比例尺=1",
        "显示空行=1",
        "",
        "----------计算范围包含图幅-----------",
        "[RegionMaps]",
        "经度ld_L=",
        "纬度ld_B=",
        "经度ru_L=",
        "纬度ru_B=",
        "比例尺=4",
        "输出新图号=True",
        "输出旧图号=False",
        "",
        "----------计算图幅参数-----------",
        "[MapsParameter]",
        "图号=",
        "参考椭球=15",
        "长半径=6378140",
        "扁率=3.35281317789691E-03",
        "显示新图号=True",
        "显示旧图号=False",
        "",
        "----------新旧图号换算-----------",
        "[NewOldMap]",
        "单图幅计算=True",
        "批图幅计算=False",
        "图号=",
        "文件名=",
        "输出单图号=True",
        "输出新旧对比=False",
        "",
        "----------计算不同比例图幅相互包含-----------",
        "[Map_BL_Map]",
        "图号=",
        "输出新图号=True",
        "输出旧图号=False",
        "比例尺=3",
    };
    std::string text;
    for (const char *line : lines) {
        // The one null entry becomes the InstallDir line naming the program's folder; every line,
        // the last one included, ends in kCrLf.
        text += line ? std::string(line) : "InstallDir=" + programDir;
        text += kCrLf;
    }
    return text;
}

namespace {
bool folderWritable(const QString &folder) {
    // Creating a real file is the test; QTemporaryFile removes it when probe goes out of scope.
    QTemporaryFile probe(folder + QStringLiteral("/.gridvane-probe-XXXXXX"));
    return probe.open();
}
} // namespace

SettingsFile::SettingsFile(const QString &programDir, const QString &baseName)
    : m_folder(programDir), m_programDir(programDir), m_baseName(baseName) {
    // When the program folder cannot be written, the settings move to the user's configuration
    // folder and both flags are set.
    if (!folderWritable(programDir)) {
        m_folder = userConfigFolder();
        m_userConfig = true;
        m_unwritable = true;
    }
}

QString SettingsFile::userConfigFolder() {
    QString config = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    // Qt can return an empty location, and the home-based folder is used then; the result of
    // mkpath is not checked.
    if (config.isEmpty())
        config = QDir::homePath() + QStringLiteral("/.config/Gridvane");
    QDir().mkpath(config);
    return config;
}

SettingsFile SettingsFile::inFolder(const QString &folder, const QString &programDir,
                                    const QString &baseName) {
    SettingsFile s;
    s.m_folder = folder;
    s.m_programDir = programDir;
    s.m_baseName = baseName;
    // Any folder other than the program's counts as the user's; m_unwritable stays false here.
    s.m_userConfig = folder != programDir;
    return s;
}

QString SettingsFile::fixedPath() const {
    return m_folder + QStringLiteral("/Gridvane.ini");
}

QString SettingsFile::IniFilePath() const {
    return m_folder + QStringLiteral("/") + m_baseName + QStringLiteral(".ini");
}

bool SettingsFile::existsWithContent() const {
    // Start-up reads and writes SelectCard before it writes the default file, so a start killed
    // in between leaves a file that holds only the program's own section without its version
    // key. Such a file counts as missing, so that the defaults are written at the next start;
    // a file with any other section, with the version key, or with no section at all is
    // read as it is.
    QFileInfo info(fixedPath());
    // A missing file and a zero-byte file both count as no file.
    if (!info.exists() || info.size() < 1)
        return false;
    const std::string path = fixedPath().toStdString();
    if (!profile::readString(path, "GridvaneProfessional", "Ver").empty())
        return true;
    const auto names = profile::sectionNames(path);
    if (names.empty())
        return true; // not ours to judge: read it as it is, and keep what it holds
    // Section names are compared without regard to case: a file holding only
    // [gridvaneprofessional] with SelectCard=1 returns false.
    for (const std::string &name : names)
        if (QString::fromStdString(name).compare(QStringLiteral("GridvaneProfessional"),
                                                 Qt::CaseInsensitive) != 0)
            return true;
    return false;
}

void SettingsFile::removeStaleTemporaries() const {
    durable::removeStaleTemporaries(fixedPath().toStdString());
    // When the base name is Gridvane the two paths are the same, and the folder is cleaned only
    // once.
    if (IniFilePath() != fixedPath())
        durable::removeStaleTemporaries(IniFilePath().toStdString());
}

std::string SettingsFile::GetIniString(const std::string &section, const std::string &key,
                                       const std::string &def) {
    const std::string path = IniFilePath().toStdString();
    std::string value = m_batch ? profile::readStringIn(*m_batch, section, key)
                                : profile::readString(path, section, key);
    // An empty value is treated like a missing key, so an existing "key=" line is rewritten as
    // key=def.
    if (value.empty()) {
        WriteIniString(section, key, def);
        return def;
    }
    return value;
}

void SettingsFile::WriteIniString(const std::string &section, const std::string &key,
                                  const std::string &value) {
    if (m_batch) {
        // The batch is written at its end only if some key's value changed in it.
        const std::string before = *m_batch;
        if (profile::writeStringIn(*m_batch, section, key, value) && *m_batch != before)
            m_batchChanged = true;
        return;
    }
    bool written = false;
    if (profile::writeString(IniFilePath().toStdString(), section, key, value, &written) &&
        written)
        ++m_writes;
}

void SettingsFile::beginBatch() {
    // A batch that is still open is written out first, so two batches never overlap.
    endBatch();
    std::string bytes;
    // If the file cannot be read, m_batch stays empty and every read and write goes straight to
    // disk.
    if (profile::readBytes(IniFilePath().toStdString(), bytes))
        m_batch = std::move(bytes);
    m_batchChanged = false;
}

void SettingsFile::endBatch() {
    if (!m_batch)
        return;
    std::string bytes = std::move(*m_batch);
    // The batch is closed before the replace, so later calls go to disk whether or not the replace
    // succeeds.
    m_batch.reset();
    if (m_batchChanged && profile::replaceBytes(IniFilePath().toStdString(), bytes))
        ++m_writes;
    m_batchChanged = false;
}

void SettingsFile::InitialiseParameterFile() {
    // The InstallDir line uses the platform's native separators.
    profile::replaceFile(fixedPath().toStdString(),
                         defaultSettingsText(QDir::toNativeSeparators(m_programDir).toStdString()));
}

} // namespace gridvane
