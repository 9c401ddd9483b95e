// Small files (presets, states, the skin) are read only when they are regular
// files within their limit: anything else is refused at once, never waited on
// or read without end.

#include "state/SmallFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace vantrel
{
namespace
{
// Each test gets its own folder under the temp directory, named with a fresh Uuid. SetUp creates
// it and TearDown deletes it with everything inside, so runs never see each other's files.
class SmallFileTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE (folder.createDirectory().wasOk()); }
    void TearDown() override { folder.deleteRecursively(); }

    // path only resolves a name inside the folder and creates nothing, so "missing" stays absent.
    juce::File path (const char* name) const { return folder.getChildFile (name); }

    const juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                  .getChildFile ("vantrel-small-file-" + juce::Uuid().toString());
};

TEST_F (SmallFileTest, ReadsOnlyRegularFilesWithinTheLimit)
{
    constexpr size_t limit = 1000;
    // "exact" holds exactly the limit and "over" one byte more, so both sides of the boundary are
    // checked: 1000 bytes are read and 1001 are refused.
    ASSERT_TRUE (path ("exact").replaceWithData (std::string (limit, 'x').data(), limit));
    ASSERT_TRUE (path ("over").replaceWithData (std::string (limit + 1, 'x').data(), limit + 1));
    // Opening a fifo for reading blocks until a writer appears, so it must be refused before any
    // read.
    ASSERT_EQ (::mkfifo (path ("fifo").getFullPathName().toRawUTF8(), 0600), 0);
    // /dev/zero never ends. Following this link reaches a character device, which must count as
    // not regular.
    ASSERT_EQ (::symlink ("/dev/zero", path ("zero").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (::symlink (path ("exact").getFullPathName().toRawUTF8(), path ("link").getFullPathName().toRawUTF8()), 0);
    // "broken" points at a path that is never created, so its entry exists but its target does
    // not. This is reported apart from "missing", which has no entry at all.
    ASSERT_EQ (::symlink (path ("nowhere").getFullPathName().toRawUTF8(), path ("broken").getFullPathName().toRawUTF8()), 0);
    ASSERT_TRUE (path ("folder").createDirectory().wasOk());

    struct Case
    {
        const char* name;
        SmallFileStatus status;
        const char* phrase;
    };
    for (const auto& c : { Case { "exact", SmallFileStatus::read, "was read" },
                           Case { "link", SmallFileStatus::read, "was read" },
                           Case { "over", SmallFileStatus::tooLarge, "is larger than 1000 bytes" },
                           Case { "fifo", SmallFileStatus::notRegularFile, "is not a regular file" },
                           Case { "zero", SmallFileStatus::notRegularFile, "is not a regular file" },
                           Case { "folder", SmallFileStatus::notRegularFile, "is not a regular file" },
                           Case { "broken", SmallFileStatus::brokenLink, "is a link to a file that does not exist" },
                           Case { "missing", SmallFileStatus::missing, "does not exist" } })
    {
        juce::MemoryBlock data;
        const auto result = readSmallFile (path (c.name), limit, data);
        // The case name is streamed into every expectation so that a failure says which file it
        // was.
        EXPECT_EQ (result.status, c.status) << c.name;
        EXPECT_EQ (result.describe (limit), c.phrase) << c.name;
        // Every refusal must leave the buffer empty; only the read cases fill it, with exactly
        // limit bytes.
        EXPECT_EQ (data.getSize(), c.status == SmallFileStatus::read ? limit : 0) << c.name;
    }
}

} // namespace
} // namespace vantrel
