// The command lines of both programs: --help, an unknown option, and every option documented alike
// in the usage text, in the parser and in the README.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "desktop/Options.h"
#include "devserver/DevOptions.h"
#include "tests/desktop/ProgramRun.h"

namespace {

using ProgramOutput = testsupport::ProgramRun;

// `streams` says which output the pipe reads: standard output by default.
ProgramOutput runProgram(const std::string& program, const std::string& arguments,
                         const std::string& streams = "2>/dev/null") {
    return testsupport::runCommand(std::string(VANTOR_BUILD_DIR) + "/" + program + " " + arguments + " " +
                                   streams);
}

ProgramOutput runProgramErrors(const std::string& program, const std::string& arguments) {
    return runProgram(program, arguments, "2>&1 >/dev/null");
}

struct ExplainedOption {
    std::string name;
    bool takesValue = false;
};

// The options a usage text explains: each line that starts with two blanks and "--", with a value
// in capitals after it or none.
std::vector<ExplainedOption> explainedOptions(const std::string& usage) {
    std::vector<ExplainedOption> options;
    const std::regex line("^  (--[a-z-]+)( [A-Z])?");
    std::istringstream lines(usage);
    for (std::string text; std::getline(lines, text);) {
        std::smatch match;
        if (std::regex_search(text, match, line)) options.push_back({match[1], match[2].matched});
    }
    return options;
}

std::string readme() {
    std::ifstream file(std::string(VANTOR_SOURCE_DIR) + "/README.md");
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// What the parser says of the arguments: empty when it took them.
using Parse = std::function<std::string(std::vector<std::string> arguments)>;

std::string parseVantor(std::vector<std::string> arguments) {
    std::vector<const char*> argv{"vantor"};
    for (const auto& argument : arguments)
        argv.push_back(argument.c_str());
    Options options;
    std::string error;
    bool helpAsked = false;
    return parseOptions(static_cast<int>(argv.size()), argv.data(), options, error, helpAsked) ? "" : error;
}

std::string parseDevServer(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {"vantor-devserver", "--data", "/tmp/vantor-usage-test"});
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    devserver::DevOptions options;
    std::string error;
    return devserver::parseDevOptions(static_cast<int>(argv.size()), argv.data(), options, error) ? ""
                                                                                                  : error;
}

struct Program {
    const char* name;
    const char* usage;
    Parse parse;
    size_t options;  // how many the program has, --help included
};

const Program kPrograms[] = {
    {"vantor", kUsage, parseVantor, 13},
    {"vantor-devserver", devserver::kDevUsage, parseDevServer, 9},
};

TEST(Usage, EveryOptionIsExplainedParsedAndInTheReadme) {
    const std::string text = readme();
    ASSERT_FALSE(text.empty());
    for (const Program& program : kPrograms) {
        const auto options = explainedOptions(program.usage);
        EXPECT_EQ(options.size(), program.options) << program.name << ":\n" << program.usage;
        for (const auto& [option, takesValue] : options) {
            EXPECT_NE(text.find("| `" + option), std::string::npos) << program.name << " " << option;
            // A value that may not suit the option, yet the option itself is known.
            const std::string error = program.parse(takesValue ? std::vector<std::string>{option, "1"}
                                                               : std::vector<std::string>{option});
            EXPECT_EQ(error.find("unknown option"), std::string::npos)
                << program.name << " " << option << ": " << error;
        }
        EXPECT_EQ(program.parse({"--no-such-option"}), "unknown option --no-such-option") << program.name;
        EXPECT_EQ(program.parse({"--no-such-option", "1"}), "unknown option --no-such-option")
            << program.name;
    }
}

TEST(Usage, HelpPrintsTheUsageAndAnUnknownOptionExitsTwoWithIt) {
    for (const Program& program : kPrograms) {
        const struct Case {
            std::string arguments;
            int status;
            bool onOutput;  // the usage goes to standard output (help) or to standard error
        } cases[] = {
            {"--help", 0, true},
            {"-h", 0, true},
            {"--data /tmp/vantor-usage-test --help", 0, true},
            {"--no-such-option", 2, false},
            {"--no-such-option --help-me", 2, false},
        };
        for (const Case& c : cases) {
            const ProgramOutput out = runProgram(program.name, c.arguments);
            const ProgramOutput errors = runProgramErrors(program.name, c.arguments);
            EXPECT_EQ(out.status, c.status) << program.name << " " << c.arguments;
            EXPECT_EQ(errors.status, c.status) << program.name << " " << c.arguments;
            const std::string& usageStream = c.onOutput ? out.output : errors.output;
            EXPECT_NE(usageStream.find(program.usage), std::string::npos)
                << program.name << " " << c.arguments << ":\n"
                << usageStream;
            if (!c.onOutput) {
                EXPECT_NE(errors.output.find("unknown option --no-such-option"), std::string::npos)
                    << program.name << " " << c.arguments << ":\n"
                    << errors.output;
            }
        }
    }
}

}  // namespace
