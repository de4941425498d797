/*
 * Tests the file gateway on a temporary directory. ReplaceFileAtomic and WriteNewFileAtomic write
 * through a temporary and leave either the old state or the finished file. ReadWholeFile,
 * ReadBoundedFile and ReadBoundedInput return bytes or FileContent results. RegularFile reads
 * prefixes and hands over its descriptor, and PendingNewFile collects writes under a hidden name
 * until Publish or TryPublish gives it its final one. Most tests end by listing the directory, so
 * any temporary left behind shows up as an extra entry. Tests that change process-wide state
 * (umask, RLIMIT_FSIZE, signal handlers) set it back themselves.
 */
#include "common/io/FileGateway.hpp"

#include <gtest/gtest.h>

#include "TestSupport.hpp"
#include "common/io/FileError.hpp"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <limits>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace velmar::common {
namespace {

namespace fs = std::filesystem;

// Each test gets its own TempDir, and all paths are built under dir_.
class FileGatewayTest : public ::testing::Test {
  protected:
    static void WriteBytes(const fs::path& path, const std::string& bytes) {
        velmar::test::WriteBytes(path, bytes);
    }
    static std::string ReadBytes(const fs::path& path) { return velmar::test::ReadBytes(path); }
    // Everything in `dir`, sorted; a temporary left behind shows up here.
    static std::vector<std::string> Entries(const fs::path& dir) {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    // Keeps the permission, setuid, setgid and sticky bits and drops the file-type bits.
    static mode_t ModeOf(const fs::path& path) {
        struct stat st {};
        // EXPECT is used because ASSERT cannot appear in a function that returns a value. A failed
        // stat leaves st zeroed, so the mode reads 0.
        EXPECT_EQ(::stat(path.c_str(), &st), 0);
        return st.st_mode & 07777;
    }

    velmar::test::TempDir temp_;
    // Initialised after temp_ because members are initialised in declaration order.
    fs::path dir_ = temp_.path();
};

TEST_F(FileGatewayTest, ReplaceFileAtomic_replacesContentKeepsModeAndLeavesNoTemporary) {
    const fs::path path = dir_ / "MAIN.INI";
    // The old content is longer than the new, so stale tail bytes would show if the file kept its
    // old length.
    WriteBytes(path, "old content that is longer than the new one");
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    // Eleven bytes with an embedded zero and a CRLF must be written byte for byte.
    const std::string bytes("new\0bytes\r\n", 11);
    ReplaceFileAtomic(path, bytes);
    EXPECT_EQ(ReadBytes(path), bytes);
    // The replacement keeps the original file's 0640 mode instead of getting a fresh one.
    EXPECT_EQ(ModeOf(path), 0640u);
    EXPECT_EQ(Entries(dir_), (std::vector<std::string>{"MAIN.INI"}));
}

TEST_F(FileGatewayTest, ReplaceFileAtomic_createsAMissingFileWithTheUsualMode) {
    // With umask 022, a new file gets 0666 & ~022 = 0644.
    const mode_t old = ::umask(022);
    const fs::path path = dir_ / "new.ini";
    ReplaceFileAtomic(path, "x");
    ::umask(old);
    EXPECT_EQ(ReadBytes(path), "x");
    EXPECT_EQ(ModeOf(path), 0644u);  // not the 0600 a bare mkstemp would leave
}

TEST_F(FileGatewayTest, ReplaceFileAtomic_writesThroughASymbolicLink) {
    const fs::path real = dir_ / "real.ini";
    const fs::path link = dir_ / "link.ini";
    WriteBytes(real, "old");
    // A relative link target, resolved inside dir_.
    fs::create_symlink("real.ini", link);
    ReplaceFileAtomic(link, "new");
    // The link stays a link and the file it points to gets the new bytes.
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link)));
    EXPECT_EQ(ReadBytes(real), "new");
    EXPECT_EQ(Entries(dir_), (std::vector<std::string>{"link.ini", "real.ini"}));
}

TEST_F(FileGatewayTest, ReplaceFileAtomic_failureLeavesEverythingAsItWas) {
    // Root ignores permission bits, so failures are made with things that stop root too.
    const fs::path directory = dir_ / "target";
    fs::create_directory(directory);
    WriteBytes(directory / "inside", "kept");
    try {
        ReplaceFileAtomic(directory, "bytes");
        FAIL() << "replacing a directory must fail";
    } catch (const std::system_error& e) {
        EXPECT_NE(std::string(e.what()).find(directory.string()), std::string::npos) << e.what();
    }
    EXPECT_EQ(ReadBytes(directory / "inside"), "kept");
    EXPECT_EQ(Entries(dir_), (std::vector<std::string>{"target"}));

    const fs::path noParent = dir_ / "removed" / "A.INI";
    try {
        ReplaceFileAtomic(noParent, "bytes");
        FAIL() << "writing into a missing directory must fail";
    } catch (const std::system_error& e) {
        // The code reports the operating system's ENOENT.
        EXPECT_EQ(e.code(), std::errc::no_such_file_or_directory);
        EXPECT_NE(std::string(e.what()).find(noParent.string()), std::string::npos) << e.what();
    }
}

TEST_F(FileGatewayTest, ReplaceFileAtomic_writeFailingHalfwayKeepsTheOriginal) {
    // A file size limit makes write() fail part way, like a full disk would.
    const fs::path path = dir_ / "data.bin";
    WriteBytes(path, "original");
    struct rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // Passing RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default. Once it is ignored,
    // write fails with EFBIG, which compares equal to errc::file_too_large.
    const auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // A 4096-byte limit against a 100000-byte write makes the write pass the limit part way.
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    std::error_code code;
    try {
        // If nothing throws, code stays empty and the check below fails.
        ReplaceFileAtomic(path, std::string(100000, 'x'));
    } catch (const std::system_error& e) {
        code = e.code();
    }
    ::setrlimit(RLIMIT_FSIZE, &old);
    ::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(code, std::errc::file_too_large);
    EXPECT_EQ(ReadBytes(path), "original");
    EXPECT_EQ(Entries(dir_), (std::vector<std::string>{"data.bin"}));
}

TEST_F(FileGatewayTest, ReplaceFileAtomic_refusesAReadOnlyFileEvenForRoot) {
    const fs::path path = dir_ / "ro.ini";
    WriteBytes(path, "original");
    // 0444 clears the owner-write bit. The refusal is expected even for root, which the operating
    // system would let open the file.
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    try {
        ReplaceFileAtomic(path, "new");
        FAIL() << "a file without the owner-write bit is read-only";
    } catch (const std::system_error& e) {
        EXPECT_EQ(e.code(), std::errc::permission_denied);
    }
    EXPECT_EQ(ReadBytes(path), "original");
    EXPECT_EQ(Entries(dir_), (std::vector<std::string>{"ro.ini"}));
}

TEST_F(FileGatewayTest, WriteNewFileAtomic_createsTheFile) {
    // With umask 027, a new file gets 0666 & ~027 = 0640.
    const mode_t old = ::umask(027);
    const fs::path path = dir_ / "M0001.VIB";
    WriteNewFileAtomic(path, std::string("\x00\x01\x02", 3));
    ::umask(old);
    EXPECT_EQ(ReadBytes(path), std::string("\x00\x01\x02", 3));
    EXPECT_EQ(ModeOf(path), 0640u);
    EXPECT_EQ(Entries(dir_), (std::vector<std::string>{"M0001.VIB"}));
}

TEST_F(FileGatewayTest, WriteNewFileAtomic_neverReplacesAnythingAndLeavesNoTemporary) {
    WriteBytes(dir_ / "file", "mine");
    fs::create_directory(dir_ / "dir");
    fs::create_symlink("nowhere", dir_ / "dangling");
    // Besides the regular file, a directory and a dangling link both count as taken names. The
    // link's target must not be created through it.
    for (const char* name : {"file", "dir", "dangling"}) {
        try {
            WriteNewFileAtomic(dir_ / name, "theirs");
            FAIL() << name << " was replaced";
        } catch (const std::system_error& e) {
            EXPECT_EQ(e.code(), std::errc::file_exists) << name;
            EXPECT_NE(std::string(e.what()).find((dir_ / name).string()), std::string::npos) << e.what();
        }
    }
    EXPECT_EQ(ReadBytes(dir_ / "file"), "mine");
    EXPECT_TRUE(fs::is_directory(dir_ / "dir"));
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir_ / "dangling")));
    EXPECT_FALSE(fs::exists(dir_ / "nowhere"));
    EXPECT_EQ(Entries(dir_), (std::vector<std::string>{"dangling", "dir", "file"}));
}

TEST_F(FileGatewayTest, WriteNewFileAtomic_missingDirectoryFailsCleanly) {
    // The failure must leave no temporary in dir_.
    EXPECT_THROW(WriteNewFileAtomic(dir_ / "removed" / "x", "bytes"), std::system_error);
    EXPECT_TRUE(Entries(dir_).empty());
}

// What reaches a message box or a command line names the file and the reason in Russian, while the code
// stays for the callers that decide by it.
TEST_F(FileGatewayTest, Failures_sayTheFileAndTheReasonInRussian) {
    WriteBytes(dir_ / "taken", "mine");
    WriteBytes(dir_ / "ro.ini", "original");
    ASSERT_EQ(::chmod((dir_ / "ro.ini").c_str(), 0444), 0);
    const std::string missingDir = (dir_ / "removed" / "x").string();
    struct Case {
        std::function<void()> write;
        std::errc code;
        std::string text;
    };
    // Each message names the full path, and where an errno is involved, the reason comes from
    // ErrnoText.
    const Case cases[] = {
        {[&] { WriteNewFileAtomic(dir_ / "removed" / "x", "bytes"); }, std::errc::no_such_file_or_directory,
         "Не удалось создать временный файл для записи " + missingDir + ": нет такого файла или папки"},
        {[&] { WriteNewFileAtomic(dir_ / "taken", "bytes"); }, std::errc::file_exists,
         "Файл " + (dir_ / "taken").string() + " уже есть, он не заменен"},
        {[&] { ReplaceFileAtomic(dir_ / "ro.ini", "new"); }, std::errc::permission_denied,
         "Файл " + (dir_ / "ro.ini").string() + " только для чтения, он не заменен"},
        {[&] { ReadWholeFile(dir_ / "absent"); }, std::errc::no_such_file_or_directory,
         "Не удалось открыть файл " + (dir_ / "absent").string() + ": нет такого файла или папки"},
    };
    for (const Case& c : cases) {
        try {
            c.write();
            // ADD_FAILURE is used instead of FAIL so the remaining cases still run.
            ADD_FAILURE() << c.text;
        } catch (const std::system_error& e) {
            EXPECT_EQ(e.code(), c.code) << c.text;
            EXPECT_EQ(std::string(e.what()), c.text);
        }
    }
    // Codes without a text of their own, such as EDOM, get a generic text with the number.
    EXPECT_EQ(ErrnoText(ENOSPC), "нет места на диске");
    EXPECT_EQ(ErrnoText(EACCES), "нет прав доступа");
    EXPECT_EQ(ErrnoText(EDOM), "системная ошибка " + std::to_string(EDOM));
}

TEST_F(FileGatewayTest, ReadWholeFile_readsEveryByteAndReportsFailures) {
    std::string bytes;
    // 7 is odd, so i*7 cycles through all 256 byte values.
    for (int i = 0; i < 200000; ++i) {
        bytes.push_back(static_cast<char>(i * 7));
    }
    WriteBytes(dir_ / "big", bytes);
    EXPECT_EQ(ReadWholeFile(dir_ / "big"), bytes);
    // An empty file reads as an empty string, not as an error.
    WriteBytes(dir_ / "empty", "");
    EXPECT_EQ(ReadWholeFile(dir_ / "empty"), "");

    try {
        ReadWholeFile(dir_ / "absent");
        FAIL() << "reading a missing file must fail";
    } catch (const std::system_error& e) {
        EXPECT_EQ(e.code(), std::errc::no_such_file_or_directory);
        EXPECT_NE(std::string(e.what()).find("absent"), std::string::npos) << e.what();
    }
    // A directory cannot be read whole, so ReadWholeFile throws.
    EXPECT_THROW(ReadWholeFile(dir_), std::system_error);
}

// Every case must come back at once: a reader that opened a FIFO for reading the usual way would wait for a
// writer forever, so each read runs apart and the test fails instead of hanging.
TEST_F(FileGatewayTest, ReadBoundedFile_refusesWhatIsNoRegularFileWithoutWaiting) {
    ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0600), 0);
    fs::create_directory(dir_ / "directory");
    // A link to the FIFO is also reported as not regular, so links are followed before the type is
    // checked.
    fs::create_symlink("fifo", dir_ / "link-to-fifo");
    struct Case {
        fs::path path;
        FileReadStatus status;
    };
    // /dev/null is a character device. A path under a missing directory is reported as kMissing,
    // like a missing file.
    const Case cases[] = {
        {dir_ / "fifo", FileReadStatus::kNotRegular},
        {dir_ / "link-to-fifo", FileReadStatus::kNotRegular},
        {dir_ / "directory", FileReadStatus::kNotRegular},
        {"/dev/null", FileReadStatus::kNotRegular},
        {dir_ / "absent", FileReadStatus::kMissing},
        {dir_ / "absent" / "below", FileReadStatus::kMissing},
    };
    for (const Case& c : cases) {
        // The read runs on its own thread, and the 10-second wait limits how long a blocking open
        // can hold the test before ASSERT reports it.
        auto read = std::async(std::launch::async, [&] { return ReadBoundedFile(c.path, 1024); });
        ASSERT_EQ(read.wait_for(std::chrono::seconds(10)), std::future_status::ready) << c.path;
        const FileContent content = read.get();
        EXPECT_EQ(content.status, c.status) << c.path;
        EXPECT_FALSE(content.Ok()) << c.path;
        // Every refusal sets an error code, makes Ok false and carries no bytes.
        EXPECT_TRUE(content.error) << c.path;
        EXPECT_TRUE(content.bytes.empty()) << c.path;
    }
    try {
        // ReadWholeFile refuses the FIFO as well, by throwing with the path in the message.
        ReadWholeFile(dir_ / "fifo");
        FAIL() << "a FIFO must not be read";
    } catch (const std::system_error& e) {
        EXPECT_NE(std::string(e.what()).find("fifo"), std::string::npos) << e.what();
    }
}

TEST_F(FileGatewayTest, ReadBoundedFile_readsUpToTheLimitAndRefusesOneByteMore) {
    const std::string bytes(70000, 'x');  // more than one step of the reader
    WriteBytes(dir_ / "file", bytes);
    WriteBytes(dir_ / "empty", "");
    struct Case {
        const char* name;
        std::size_t limit;
        FileReadStatus status;
    };
    // The limit is inclusive: a file of exactly limit bytes is read, and one byte over is too
    // large. A limit of 0 accepts only an empty file.
    const Case cases[] = {
        {"file", bytes.size(), FileReadStatus::kRead},
        {"file", bytes.size() + 1, FileReadStatus::kRead},
        {"file", bytes.size() - 1, FileReadStatus::kTooLarge},
        {"file", 0, FileReadStatus::kTooLarge},
        {"empty", 0, FileReadStatus::kRead},
    };
    for (const Case& c : cases) {
        const FileContent content = ReadBoundedFile(dir_ / c.name, c.limit);
        EXPECT_EQ(content.status, c.status) << c.name << " limit " << c.limit;
        if (c.status == FileReadStatus::kRead) {
            EXPECT_EQ(content.bytes, ReadBytes(dir_ / c.name)) << c.name << " limit " << c.limit;
        } else {
            // A refused file carries the EFBIG code and no bytes.
            EXPECT_EQ(content.error, std::errc::file_too_large);
            EXPECT_TRUE(content.bytes.empty());
        }
    }
}

// A pipe the user named is read whole whenever its writer comes, and a writer that sends more than the
// limit is cut off rather than read on. Each FIFO case has its writer in another thread, which opens the FIFO
// only after a pause, so that the reader is there first and has to wait for it.
TEST_F(FileGatewayTest, ReadBoundedInput_readsAStreamTheUserNamedUpToTheLimit) {
    const auto oldHandler = ::signal(SIGPIPE, SIG_IGN);  // the writer cut off sees EPIPE instead
    std::string bytes;
    for (int i = 0; i < 150000; ++i) {  // more than one step of the reader
        bytes.push_back(static_cast<char>('a' + i % 26));
    }
    struct Case {
        std::size_t sent;
        std::size_t limit;
        FileReadStatus status;
    };
    // The cases cover a limit equal to the size, one byte under, a short send, nothing sent with
    // limit 0 (the writer opens and closes at once), and no limit at all.
    const Case cases[] = {
        {bytes.size(), bytes.size(), FileReadStatus::kRead},
        {bytes.size(), bytes.size() - 1, FileReadStatus::kTooLarge},
        {10, 9, FileReadStatus::kTooLarge},
        {0, 0, FileReadStatus::kRead},
        {bytes.size(), std::numeric_limits<std::size_t>::max(), FileReadStatus::kRead},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Each case gets a fresh FIFO, so bytes from a writer that was cut off cannot reach the
        // next case.
        const fs::path fifo = dir_ / ("fifo" + std::to_string(n++));
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        // The writer captures c and fifo by reference. writer.get() below waits for it within the
        // same iteration.
        auto writer = std::async(std::launch::async, [&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            // Opening a FIFO for writing blocks until a reader has opened it.
            const int fd = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
            for (std::size_t done = 0; fd >= 0 && done < c.sent;) {
                const ssize_t w = ::write(fd, bytes.data() + done, c.sent - done);
                // Once the reader stops at the limit and closes, write fails with EPIPE because
                // SIGPIPE is ignored, and that ends this loop.
                if (w <= 0) {
                    break;
                }
                done += static_cast<std::size_t>(w);
            }
            if (fd >= 0) {
                ::close(fd);
            }
        });
        auto read = std::async(std::launch::async, [&] { return ReadBoundedInput(fifo, c.limit); });
        ASSERT_EQ(read.wait_for(std::chrono::seconds(10)), std::future_status::ready) << c.sent;
        const FileContent content = read.get();
        // The writer thread is joined before the checks, so it has finished whatever the outcome.
        writer.get();
        EXPECT_EQ(content.status, c.status) << c.sent << " bytes, limit " << c.limit;
        if (c.status == FileReadStatus::kRead) {
            EXPECT_EQ(content.bytes, bytes.substr(0, c.sent));
        } else {
            EXPECT_EQ(content.error, std::errc::file_too_large);
            EXPECT_TRUE(content.bytes.empty());
        }
    }
    ::signal(SIGPIPE, oldHandler);
}

// Regular files follow the same limits as ReadBoundedFile, while character devices are read as
// streams: /dev/null gives nothing at limit 0, and /dev/zero is too large once it passes 100000
// bytes. Directories and missing paths are reported as ReadBoundedFile reports them.
TEST_F(FileGatewayTest, ReadBoundedInput_treatsFilesAsReadBoundedFileAndDevicesAsStreams) {
    WriteBytes(dir_ / "file", "12345");
    fs::create_directory(dir_ / "directory");
    struct Case {
        fs::path path;
        std::size_t limit;
        FileReadStatus status;
        std::string bytes;
    };
    const Case cases[] = {
        {dir_ / "file", 5, FileReadStatus::kRead, "12345"},
        {dir_ / "file", 4, FileReadStatus::kTooLarge, ""},
        {"/dev/null", 0, FileReadStatus::kRead, ""},
        // An endless device ends at the limit.
        {"/dev/zero", 100000, FileReadStatus::kTooLarge, ""},
        {dir_ / "directory", 100, FileReadStatus::kNotRegular, ""},
        {dir_ / "absent", 100, FileReadStatus::kMissing, ""},
    };
    for (const Case& c : cases) {
        const FileContent content = ReadBoundedInput(c.path, c.limit);
        EXPECT_EQ(content.status, c.status) << c.path;
        EXPECT_EQ(content.bytes, c.bytes) << c.path;
        // Ok and the error code agree in every case.
        EXPECT_EQ(content.Ok(), !content.error) << c.path;
    }
}

TEST_F(FileGatewayTest, RegularFile_readsAPrefixAndHandsItsDescriptorOver) {
    WriteBytes(dir_ / "file", "0123456789");
    // Open reports failures through Status instead of throwing, and kRead means the file is open.
    RegularFile file = RegularFile::Open(dir_ / "file");
    ASSERT_EQ(file.Status(), FileReadStatus::kRead);
    EXPECT_EQ(file.Size(), 10u);
    EXPECT_TRUE(file.OwnerWritable());
    EXPECT_EQ(file.ReadPrefix(4), "0123");
    // ReadPrefix starts at offset 0 each time, so this call returns all 10 bytes despite asking
    // for 100.
    EXPECT_EQ(file.ReadPrefix(100), "0123456789");
    // Release hands the descriptor to the caller, who then has to close it, and the RegularFile is
    // no longer open.
    const int fd = file.Release();
    EXPECT_FALSE(file.IsOpen());
    std::array<std::uint8_t, 3> middle{};
    // ReadUpTo reads at the given offset and returns the count read: three bytes from offset 4 are
    // "456".
    EXPECT_EQ(ReadUpTo(fd, 4, middle), 3);
    EXPECT_EQ(std::string(middle.begin(), middle.end()), "456");
    // From offset 9 only "9" remains.
    EXPECT_EQ(ReadUpTo(fd, 9, middle), 1);  // the end of the file comes first
    ::close(fd);
}

TEST_F(FileGatewayTest, PendingNewFile_isHiddenUntilPublished) {
    // The hidden file sits in the same directory as the final name, and until publishing only the
    // hidden name exists. Writes append in order.
    PendingNewFile file(dir_ / "M3240115.001");
    const std::string hidden = file.HiddenPath().filename().string();
    EXPECT_EQ(hidden.front(), '.');
    EXPECT_EQ(file.HiddenPath().parent_path(), dir_);
    file.Write("part one, ");
    file.Write("part two");
    EXPECT_EQ(Entries(dir_), (std::vector<std::string>{hidden}));
    file.Publish();
    EXPECT_TRUE(file.IsPublished());
    EXPECT_EQ(Entries(dir_), (std::vector<std::string>{"M3240115.001"}));
    EXPECT_EQ(ReadBytes(dir_ / "M3240115.001"), "part one, part two");
}

TEST_F(FileGatewayTest, PendingNewFile_destroyedUnpublishedLeavesNothing) {
    {
        PendingNewFile file(dir_ / "new");
        file.Write("bytes");
    }
    // Destroying an unpublished PendingNewFile removes its hidden file.
    EXPECT_TRUE(Entries(dir_).empty());
}

TEST_F(FileGatewayTest, PendingNewFile_neverReplacesAnExistingFile) {
    WriteBytes(dir_ / "taken", "the original bytes");
    fs::create_symlink("nowhere", dir_ / "dangling");
    PendingNewFile file(dir_ / "taken");
    file.Write("new bytes");
    // A taken name leaves the file pending for another one.
    EXPECT_FALSE(file.TryPublish(dir_ / "taken"));
    // A dangling link also counts as taken and is not followed.
    EXPECT_FALSE(file.TryPublish(dir_ / "dangling"));
    EXPECT_FALSE(file.IsPublished());
    EXPECT_EQ(ReadBytes(dir_ / "taken"), "the original bytes");
    EXPECT_FALSE(fs::exists(dir_ / "nowhere"));
    // A free name publishes the bytes written earlier.
    EXPECT_TRUE(file.TryPublish(dir_ / "free"));
    EXPECT_EQ(ReadBytes(dir_ / "free"), "new bytes");
    EXPECT_EQ(Entries(dir_), (std::vector<std::string>{"dangling", "free", "taken"}));
}

TEST_F(FileGatewayTest, PendingNewFile_failedPublishLeavesNoHiddenFile) {
    WriteBytes(dir_ / "taken", "the original bytes");
    {
        PendingNewFile file(dir_ / "taken");
        file.Write("new bytes");
        try {
            // Publish throws where TryPublish would return false, and the hidden file is removed
            // as well.
            file.Publish();
            FAIL() << "an existing file was replaced";
        } catch (const std::system_error& e) {
            EXPECT_EQ(e.code(), std::errc::file_exists);
        }
        EXPECT_EQ(Entries(dir_), (std::vector<std::string>{"taken"}));
    }
    {
        // A name in a directory that does not exist fails for another reason; the hidden file goes too.
        PendingNewFile file(dir_ / "taken");
        file.Write("new bytes");
        // Failures other than a taken name throw even from TryPublish.
        EXPECT_THROW(file.TryPublish(dir_ / "absent" / "name"), std::system_error);
        EXPECT_EQ(Entries(dir_), (std::vector<std::string>{"taken"}));
    }
    EXPECT_EQ(ReadBytes(dir_ / "taken"), "the original bytes");
}

}  // namespace
}  // namespace velmar::common
