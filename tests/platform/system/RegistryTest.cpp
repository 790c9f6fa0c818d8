// The typed settings store that stands in for the registry.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFileInfo>

#include "Registry.h"
#include "TestSupport.h"

namespace {

// Points both roots at a temporary directory; a second call with the same
// directory makes the store reload from its file.
void useRoots(const TestDir& dir) {
    // The two roots get separate files in one directory, so the CurrentUser values written here
    // never mix with the LocalMachine file.
    RegistryKey::SetRootDirectory(RegistryKey::LocalMachine, dir.file("machine"));
    RegistryKey::SetRootDirectory(RegistryKey::CurrentUser, dir.file("user"));
}

}  // namespace

// One key writes and is destroyed, then the roots are set again so that a fresh key sees only what
// the store kept in its file.
TEST(Registry, ValuesKeepTheirKindAcrossAReload) {
    TestDir dir;
    useRoots(dir);
    {
        RegistryKey key;
        // The path has a leading and a trailing backslash and the last argument is true; the
        // second open below omits both backslashes, changes the letter case and passes false, yet
        // succeeds.
        ASSERT_TRUE(key.Open(RegistryKey::CurrentUser, "\\Software\\QRX\\Lumivardex\\1.1.0.0\\", true));
        // Backslashes, blanks and double quotes inside the value must come back unchanged from the
        // stored form.
        ASSERT_TRUE(key.WriteString("Tables", "C:\\data \"x\"\\Tables\\"));
        ASSERT_TRUE(key.WriteString("Digits", "123"));
        // A negative number and 2147483647, the largest 32-bit int, test both ends of what the
        // integer kind holds.
        ASSERT_TRUE(key.WriteInteger("MainFormTop", -8));
        ASSERT_TRUE(key.WriteInteger("Big", 2147483647));
        // An embedded CR LF has to survive the file format as part of one value.
        ASSERT_TRUE(key.WriteString("Lines", "a\r\nb"));
    }
    useRoots(dir);
    RegistryKey key;
    // With false as the last argument, a path that was never written is not created and the open
    // fails.
    ASSERT_FALSE(key.Open(RegistryKey::CurrentUser, "Software\\QRX\\Other", false));
    ASSERT_TRUE(key.Open(RegistryKey::CurrentUser, "software\\qrx\\LUMIVARDEX\\1.1.0.0", false));
    QString s;
    int i = 0;
    // The name is looked up as "tables" although it was written as "Tables", so value names match
    // without regard to case.
    EXPECT_TRUE(key.ReadString("tables", s));
    EXPECT_EQ(s, "C:\\data \"x\"\\Tables\\");
    EXPECT_TRUE(key.ReadString("Digits", s));
    EXPECT_EQ(s, "123");
    EXPECT_FALSE(key.ReadInteger("Digits", i));  // a string stays a string
    EXPECT_TRUE(key.ReadInteger("MainFormTop", i));
    EXPECT_EQ(i, -8);
    // The reverse of the line above: an integer value is not returned as a string.
    EXPECT_FALSE(key.ReadString("MainFormTop", s));
    EXPECT_TRUE(key.ReadInteger("Big", i));
    EXPECT_EQ(i, 2147483647);
    EXPECT_TRUE(key.ReadString("Lines", s));
    EXPECT_EQ(s, "a\r\nb");
    // A name that was never written reports the None kind rather than failing.
    EXPECT_EQ(key.ValueKind("Missing"), RegistryKey::Kind::None);
    EXPECT_TRUE(key.DeleteValue("Digits"));
    // After DeleteValue the name no longer exists in the open key.
    EXPECT_FALSE(key.ValueExists("Digits"));
}

// The root lies below a regular file, so no directory can be created there and the store has
// nowhere to write.
TEST(Registry, ARootThatCannotBeWrittenRefusesToOpen) {
    TestDir dir;
    dir.write("plainfile", "x");
    RegistryKey::SetRootDirectory(RegistryKey::LocalMachine, dir.file("plainfile/machine"));
    RegistryKey key;
    EXPECT_FALSE(key.Open(RegistryKey::LocalMachine, "Software\\QRX", true));
    // A failed open leaves the key closed rather than half open.
    EXPECT_FALSE(key.IsOpen());
    // Writing through a key that never opened fails instead of creating anything.
    EXPECT_FALSE(key.WriteInteger("x", 1));
}

TEST(Registry, AWriteKeepsWhatAnotherProgramWroteMeanwhile) {
    // Both roots over one file stand for two programs sharing the store.
    TestDir dir;
    RegistryKey::SetRootDirectory(RegistryKey::LocalMachine, dir.file("shared"));
    RegistryKey::SetRootDirectory(RegistryKey::CurrentUser, dir.file("shared"));
    const QString path = "\\Software\\QRX\\Lumivardex\\1.1.0.0\\";
    RegistryKey first, second;
    // Both keys open the same path, one through each root, before either of them writes.
    ASSERT_TRUE(first.Open(RegistryKey::LocalMachine, path, true));
    ASSERT_TRUE(second.Open(RegistryKey::CurrentUser, path, true));
    ASSERT_TRUE(first.WriteString("FromFirst", "1"));
    ASSERT_TRUE(second.WriteString("FromSecond", "2"));
    QString s;
    // The second key wrote after the first and still reads FromFirst, so its own write kept the
    // first key's value instead of replacing the file with an older copy.
    EXPECT_TRUE(second.ReadString("FromFirst", s));
    EXPECT_EQ(s, "1");
    ASSERT_TRUE(first.WriteInteger("MainFormTop", 5));
    // The delete also runs after the other key's write and removes only its own name.
    EXPECT_TRUE(first.DeleteValue("FromFirst"));

    // Setting the roots again makes the store reload; CurrentUser is then pointed back at the
    // shared file that both keys wrote.
    useRoots(dir);
    RegistryKey::SetRootDirectory(RegistryKey::CurrentUser, dir.file("shared"));
    RegistryKey key;
    ASSERT_TRUE(key.Open(RegistryKey::CurrentUser, path, false));
    // FromFirst was deleted, while FromSecond and MainFormTop remain from two different writers.
    EXPECT_EQ(key.ValueNames(), (QStringList{"FromSecond", "MainFormTop"}));
}

TEST(Registry, TwoProcessesWritingAtOnceKeepEveryValue) {
    TestDir dir;
    RegistryKey::SetRootDirectory(RegistryKey::CurrentUser, dir.file("shared"));
    const QString path = "\\Software\\QRX\\Lumivardex\\1.1.0.0\\";
    constexpr int kEach = 60;
    pid_t children[2];
    // Each child writes its own 60 names, so two processes hold the store open at the same time.
    for (int c = 0; c < 2; ++c) {
        children[c] = fork();
        ASSERT_GE(children[c], 0);
        if (children[c] == 0) {
            RegistryKey key;
            bool ok = key.Open(RegistryKey::CurrentUser, path, true);
            // The names run from "P0V0" to "P1V59", which gives 120 distinct names across both
            // children; the loop stops at the first failed write.
            for (int i = 0; ok && i < kEach; ++i) ok = key.WriteInteger(QStringLiteral("P%1V%2").arg(c).arg(i), i);
            // _exit ends the child without running the parent's test teardown, and the exit status
            // reports whether every write succeeded.
            _exit(ok ? 0 : 1);
        }
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // A child counts only if it exited normally with status 0, meaning all 60 of its writes
        // succeeded.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // Setting the root again makes the parent reload what both children left in the file.
    RegistryKey::SetRootDirectory(RegistryKey::CurrentUser, dir.file("shared"));
    RegistryKey key;
    ASSERT_TRUE(key.Open(RegistryKey::CurrentUser, path, false));
    // 2 × 60 = 120 names: no write of either process was lost to the other.
    EXPECT_EQ(key.ValueNames().size(), 2 * kEach);
}

TEST(Registry, AMissingConfigurationDirectoryIsCreated) {
    TestDir dir;
    // A new user's home: neither .config nor anything below it exists yet.
    RegistryKey::SetRootDirectory(RegistryKey::CurrentUser, dir.file("home/.config/QRX"));
    RegistryKey key;
    // The root's directory and its parents do not exist yet, and opening with create set still
    // succeeds.
    ASSERT_TRUE(key.Open(RegistryKey::CurrentUser, "\\Software\\QRX\\Lumivardex\\1.1.0.0\\", true));
    ASSERT_TRUE(key.WriteString("Tables", "C:\\t\\"));
    // The first write creates the missing directories and the file registry.reg inside the root.
    EXPECT_TRUE(QFileInfo::exists(dir.file("home/.config/QRX/registry.reg")));
}
