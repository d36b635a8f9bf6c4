// The programs' exit statuses: each --help lists those of its program, and
// the README and the manual pages list them as the table in src/cli says
// them, so that a status changed in one place and not the others fails.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/exit_status.h"

namespace {

using cli::ExitStatus;
using cli::kExitStatuses;
using cli::Program;

const std::filesystem::path kSourceTree = std::filesystem::path(__FILE__).parent_path().parent_path();

std::vector<std::string> lines_of(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string said(const ExitStatus& row) { return std::string(row.name) + ": " + std::string(row.meaning); }

// Each status `program` uses, as "STATUS NAME: MEANING".
std::vector<std::string> statuses_of(Program program) {
    std::vector<std::string> statuses;
    for (const ExitStatus& row : kExitStatuses) {
        if (row.used_by(program)) statuses.push_back(std::to_string(row.status) + " " + said(row));
    }
    return statuses;
}

TEST(ExitStatuses, EachHelpListsThoseOfItsProgramWithinEightyColumns) {
    const std::string usage = "Usage: program\n";
    const std::string heading = "\nExit status:\n";
    for (const Program program : cli::kPrograms) {
        const std::string help = cli::help(program, usage);
        const std::string_view name = cli::name(program);
        ASSERT_TRUE(help.starts_with(usage + heading)) << help;
        // An entry starts at its status; the lines after it carry on its words.
        std::vector<std::string> listed;
        std::istringstream lines(help.substr(usage.size() + heading.size()));
        for (std::string line; std::getline(lines, line);) {
            EXPECT_LE(line.size(), 80U) << name << ": " << line;
            const std::size_t text = line.find_first_not_of(' ');
            ASSERT_NE(text, std::string::npos) << name << ": an empty line";
            if (std::isdigit(static_cast<unsigned char>(line[text])) != 0) {
                const std::size_t number_end = line.find(' ', text);
                listed.push_back(line.substr(text, number_end - text) + " " +
                                 line.substr(line.find_first_not_of(' ', number_end)));
            } else {
                ASSERT_FALSE(listed.empty()) << name << ": " << line;
                listed.back() += " " + line.substr(text);
            }
        }
        EXPECT_EQ(listed, statuses_of(program)) << name;
    }
}

TEST(ExitStatuses, EachManualPageListsThoseOfItsProgramAsTheTableSaysThem) {
    for (const Program program : cli::kPrograms) {
        const std::string page = std::string(cli::name(program)) + ".6";
        const auto lines = lines_of(kSourceTree / "packaging" / page);
        ASSERT_FALSE(lines.empty()) << page;
        // ".TP", ".B STATUS", then the entry's first line: its name and
        // meaning as a sentence, the program's own words after it.
        std::vector<std::string> listed;
        bool in_section = false;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].starts_with(".SH")) {
                in_section = lines[i] == ".SH EXIT STATUS";
            } else if (in_section && lines[i] == ".TP" && i + 2 < lines.size() && lines[i + 1].starts_with(".B ")) {
                listed.push_back(lines[i + 1].substr(3) + " " + lines[i + 2]);
            }
        }
        std::vector<std::string> expected;
        for (const ExitStatus& row : kExitStatuses) {
            if (!row.used_by(program)) continue;
            std::string sentence = said(row) + ".";
            sentence[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(sentence[0])));
            expected.push_back(std::to_string(row.status) + " " + sentence);
        }
        EXPECT_EQ(listed, expected) << page;
    }
}

TEST(ExitStatuses, TheReadmeListsThemAllAsTheTableSaysThem) {
    const auto lines = lines_of(kSourceTree / "README.md");
    std::vector<std::string> listed;
    bool in_section = false;
    for (const std::string& line : lines) {
        if (line.starts_with("#")) {
            in_section = line == "### Exit statuses";
        } else if (in_section && line.size() > 2 && line.starts_with("| ") &&
                   std::isdigit(static_cast<unsigned char>(line[2])) != 0) {
            listed.push_back(line);
        }
    }
    std::vector<std::string> expected;
    for (const ExitStatus& row : kExitStatuses) {
        std::string programs;
        for (const Program program : cli::kPrograms) {
            if (row.used_by(program)) programs += (programs.empty() ? "`" : ", `") + std::string(cli::name(program)) + "`";
        }
        if (row.programs == cli::kEveryProgram) programs = "all three";
        expected.push_back("| " + std::to_string(row.status) + " | " + std::string(row.name) + " | " +
                           std::string(row.meaning) + " | " + programs + " |");
    }
    EXPECT_EQ(listed, expected);
}

}  // namespace
