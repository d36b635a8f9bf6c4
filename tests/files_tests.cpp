// The file handling the formats share: reads that stop at a limit, outputs
// that never wait on a FIFO, files replaced whole, and bytes shown printable.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "formats/files.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;

// A folder of its own for every test, removed with it.
class Files : public testing::Test {
protected:
    std::string path(const std::string& name) const { return (dir_ / name).string(); }

    static std::string text_of(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    const TempFolder folder_{"pelligran-files"};
    const fs::path dir_ = folder_.path();
};

TEST_F(Files, ReadToEndStopsAtItsLimit) {
    const struct {
        const char* label;
        std::string text;
        int error;
    } cases[] = {
        {"empty", "", 0},
        {"below the limit", "Space\n", 0},
        {"exactly the limit", std::string(100, '#'), 0},
        {"a byte past it", std::string(101, '#'), EFBIG},
        {"far past it", std::string(300000, '#'), EFBIG},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::ofstream(path("script"), std::ios::binary) << c.text;
        std::string text;
        EXPECT_EQ(formats::read_file(path("script"), 100, text), c.error);
        if (c.error == 0) {
            EXPECT_EQ(text, c.text);
        }
        EXPECT_LE(text.size(), 101u);
    }
}

// Files the program looks for itself are read only when they are plain
// files: a FIFO put in their place must not hold the program up.
TEST_F(Files, ReadRegularFileRefusesAnythingButAPlainFileWithoutWaiting) {
    std::ofstream(path("plain"), std::ios::binary) << "XDG_PICTURES_DIR=\"$HOME/P\"\n";
    ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
    fs::create_directory(path("folder"));
    const struct {
        std::string name;
        int error;
    } cases[] = {
        {path("plain"), 0},
        {path("missing"), ENOENT},
        {path("fifo"), EINVAL},
        {path("folder"), EINVAL},
        {"/dev/zero", EINVAL},
        {"/dev/null", EINVAL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = "left over";
        EXPECT_EQ(formats::read_regular_file(c.name, 1024, text), c.error);
        EXPECT_EQ(text, c.error == 0 ? "XDG_PICTURES_DIR=\"$HOME/P\"\n" : "");
    }
    std::string text;
    EXPECT_EQ(formats::read_regular_file(path("plain"), 4, text), EFBIG);
    EXPECT_EQ(text, "");
}

TEST_F(Files, ReadToEndStopsAtItsLimitOnFilesThatNeverEnd) {
    std::string text;
    EXPECT_EQ(formats::read_file("/dev/zero", 1 << 20, text), EFBIG);
    // A pipe whose writer has more than the limit to give, and one that ends.
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    ASSERT_EQ(write(ends[1], "0123456789", 10), 10);
    EXPECT_EQ(formats::read_to_end(ends[0], 4, text), EFBIG);
    close(ends[1]);
    EXPECT_EQ(formats::read_to_end(ends[0], 100, text), 0);
    EXPECT_EQ(text, "56789");
    close(ends[0]);
}

TEST_F(Files, ReadGivesTheSystemsReason) {
    std::string text;
    EXPECT_EQ(formats::read_file(dir_.string(), 100, text), EISDIR);
    EXPECT_EQ(formats::read_file(path("missing"), 100, text), ENOENT);
}

TEST_F(Files, OutputsNeverWaitForTheReaderOfAFifoNorTakeASocket) {
    ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
    EXPECT_EQ(formats::refused_output(path("fifo").c_str()), "a FIFO");
    EXPECT_EQ(formats::open_output(path("fifo").c_str()), -1);  // no reader: at once
    EXPECT_EQ(errno, ENXIO);
    const int reader = open(path("fifo").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EXPECT_EQ(formats::open_output(path("fifo").c_str()), -1);  // a reader: still no file
    EXPECT_EQ(errno, ENXIO);
    close(reader);

    const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socket_path = path("socket");
    ASSERT_LT(socket_path.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, socket_path.c_str(), socket_path.size() + 1);
    ASSERT_EQ(bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(formats::refused_output(socket_path.c_str()), "a socket");
    EXPECT_EQ(formats::open_output(socket_path.c_str()), -1);
    close(listener);

    for (const char* output : {"/dev/null", "/dev/full"}) EXPECT_EQ(formats::refused_output(output), "");
    EXPECT_EQ(formats::refused_output(path("missing").c_str()), "");
}

TEST_F(Files, AnOutputOpenedInPlaceKeepsTheOldFileUntilItIsWritten) {
    std::ofstream(path("old")) << "an old recording\n";
    const int fd = formats::open_output(path("old").c_str());
    ASSERT_GE(fd, 0) << std::strerror(errno);
    EXPECT_EQ(text_of(path("old")), "an old recording\n");
    close(fd);
    const int created = formats::open_output(path("new").c_str());
    ASSERT_GE(created, 0);
    close(created);
    EXPECT_TRUE(fs::is_regular_file(path("new")));
}

TEST_F(Files, ReplaceFileWritesWholeOrRefusesWithTheReason) {
    const struct {
        const char* label;
        std::function<void(const std::string& out)> make;
        bool into_devices;
        int error;
    } cases[] = {
        {"a new file", [](const std::string&) {}, false, 0},
        {"over an old file", [](const std::string& out) { std::ofstream(out) << "old, and longer than new"; }, false, 0},
        {"a link to a file", [](const std::string& out) { fs::create_symlink("target", out); }, false, 0},
        {"a folder", [](const std::string& out) { fs::create_directory(out); }, true, EISDIR},
        {"a FIFO", [](const std::string& out) { ASSERT_EQ(mkfifo(out.c_str(), 0600), 0); }, true, ENXIO},
        {"a device, not asked for", [](const std::string& out) { fs::create_symlink("/dev/null", out); }, false, ENODEV},
        {"a device", [](const std::string& out) { fs::create_symlink("/dev/null", out); }, true, 0},
        {"a full device", [](const std::string& out) { fs::create_symlink("/dev/full", out); }, true, ENOSPC},
        {"a missing folder", [](const std::string& out) { fs::create_symlink("missing/out", out); }, false, ENOENT},
        {"a loop of links", [](const std::string& out) { fs::create_symlink("out", out); }, false, ELOOP},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        fs::remove_all(dir_);
        fs::create_directory(dir_);
        c.make(path("out"));
        EXPECT_EQ(formats::replace_file(path("out").c_str(), "new\n", c.into_devices), c.error);
        if (c.error == 0 && !c.into_devices) {
            EXPECT_EQ(text_of(path("out")), "new\n");
        }
        for (const auto& entry : fs::directory_iterator(dir_)) {
            EXPECT_NE(entry.path().filename().string().rfind(".pelligran-", 0), 0u) << "left " << entry.path();
        }
    }
}

TEST_F(Files, SameFileSeesOneFileUnderTwoNames) {
    std::ofstream(path("a")) << "a";
    std::ofstream(path("b")) << "b";
    fs::create_symlink("a", path("link"));
    EXPECT_TRUE(formats::same_file(path("a"), path("a")));
    EXPECT_TRUE(formats::same_file(path("a"), dir_.string() + "/./a"));
    EXPECT_TRUE(formats::same_file(path("link"), path("a")));
    EXPECT_TRUE(formats::same_file(path("missing"), path("missing")));
    EXPECT_FALSE(formats::same_file(path("a"), path("b")));
    EXPECT_FALSE(formats::same_file(path("missing"), dir_.string() + "/./missing"));
    EXPECT_FALSE(formats::same_file("-", "-"));  // standard input and output
}

TEST(Printable, EscapesWhatWouldSteerTheTerminalOrCutAMessage) {
    const struct {
        std::string text, shown;
    } cases[] = {
        {"Space Enter", "Space Enter"},
        {"\x1b[31mred", "\\x1b[31mred"},
        {std::string("a\0b", 3), "a\\x00b"},
        {"tab\tand\rreturn\n", "tab\\x09and\\x0dreturn\\x0a"},
        {"\x7f", "\\x7f"},
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb2", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb2"},  // é € 🎲
        {"caf\xe9", "caf\\xe9"},                       // Latin-1, no UTF-8
        {"\xc2\x9b" "31m", "\\xc2\\x9b31m"},           // the one-character CSI of C1
        {"\xc0\xaf", "\\xc0\\xaf"},                    // an overlong '/'
        {"\xed\xa0\x80", "\\xed\\xa0\\x80"},           // a surrogate
        {"\xe2\x82", "\\xe2\\x82"},                    // a sequence cut short
    };
    for (const auto& c : cases) EXPECT_EQ(formats::printable(c.text), c.shown);
}

}  // namespace
