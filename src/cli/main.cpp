// gridvane-cli: the calculator's library on the command line, for scripts and GIS work.
#include "cli/cli_common.h"
#include "cli/commands.h"
#include "support/durable_file.h"
#include "support/platform.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

namespace {

// The commands: name, what it does (the usage text's list), and the function that runs it.
struct Command {
    const char *name;
    const char *summary;
    int (*run)(int argc, char **argv, int first);
};
const Command kCommands[] = {
    {"point", "计算点所在的八种比例尺图号", gridvane::cli::runPoint},
    {"locate", "批量计算点所在图号", gridvane::cli::runLocate},
    {"convert", "新、旧图号互换", gridvane::cli::runConvert},
    {"region", "列出覆盖经纬度范围的图号", gridvane::cli::runRegion},
    {"contained", "列出图幅内较大比例尺的图号", gridvane::cli::runContained},
    {"cover", "列出覆盖测区的图幅（测区分幅）", gridvane::cli::runCover},
    {"params", "计算图幅参数", gridvane::cli::runParams},
    {"neighbours", "相邻图号", gridvane::cli::runNeighbours},
    {"project", "高斯-克吕格投影正算、反算", gridvane::cli::runProject},
    {"ellipsoids", "椭球列表", gridvane::cli::runEllipsoids},
};

std::string usageText() {
    std::string text = "用法：gridvane-cli 命令 [参数…]\n命令：\n";
    for (const Command &c : kCommands) {
        std::string name = c.name;
        name.resize(std::max<size_t>(name.size(), 12), ' ');
        text += "  " + name + c.summary + "\n";
    }
    return text + "每个命令都有 --help（或 gridvane-cli help 命令）。\n"
                  "gridvane-cli --version 显示版本。\n"
                  "标准输出为 UTF-8、LF 换行；输出到 Windows 控制台时直接显示为文字。\n";
}

} // namespace

namespace {
int runCommand(int argc, char **argv);
} // namespace

int main(int argc, char **argv) {
    using namespace gridvane::cli;
    gridvane::platform::prepareStandardStreams();
    // The commands read their arguments as UTF-8 text.
    std::vector<std::string> args = gridvane::platform::argumentsAsUtf8(argc, argv);
    std::vector<char *> argvUtf8;
    for (std::string &a : args)
        argvUtf8.push_back(a.data());
    argvUtf8.push_back(nullptr);
    // An interrupted -o or convert --file leaves no temporary file behind.
    gridvane::durable::removeTemporariesOnSignals();
    gridvane::bufferStandardError();
    struct FlushMessages {
        ~FlushMessages() { std::cerr.flush(); }
    } flushMessages;
    int code;
    try {
        code = runCommand(static_cast<int>(args.size()), argvUtf8.data());
    } catch (const std::exception &e) {
        // No input may end the program without its message, and what was formed before the
        // fault still goes out.
        gridvane::standardOutput().flush();
        std::cerr << "gridvane-cli: 内部错误：" << e.what() << '\n';
        return kUsage;
    }
    // Whatever went wrong writing to standard output (a full disk, a closed pipe) is reported,
    // never taken for success.
    if (code == kUsage)
        return code; // already reported
    if (auto failed = standardOutputFailed())
        return *failed;
    return code;
}

namespace {
int runCommand(int argc, char **argv) {
    using namespace gridvane::cli;
    if (argc < 2) {
        std::cerr << usageText();
        return kUsage;
    }
    std::string command = argv[1];
    if (command == "--help" || command == "-h") {
        std::cout << usageText();
        return kOk;
    }
    if (command == "--version") {
        std::cout << "gridvane-cli " << GRIDVANE_VERSION << '\n';
        return kOk;
    }
    if (command == "help") {
        // "help COMMAND" is "COMMAND --help".
        if (argc != 3) {
            std::cout << usageText();
            return argc == 2 ? kOk : kUsage;
        }
        char helpFlag[] = "--help";
        char *helpArgv[] = {argv[0], argv[2], helpFlag, nullptr};
        return runCommand(3, helpArgv);
    }
    for (const Command &c : kCommands)
        if (command == c.name)
            return c.run(argc, argv, 2);
    std::cerr << "未知命令：" << command << '\n' << usageText();
    return kUsage;
}
} // namespace
