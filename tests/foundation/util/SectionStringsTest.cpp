// Files of named sections, such as the named SQL statements.
#include <gtest/gtest.h>

#include "SectionStrings.h"
#include "TestSupport.h"

namespace {

QStringList section(const TSectionStrings& s, const QString& name) {
    QStringList lines{"stale"};
    s.GetSection(name, lines);
    return lines;
}

}  // namespace

TEST(SectionStrings, FindsSectionsByNameWithoutRegardToCase) {
    TestDir dir;
    const QString file = dir.write("selects.sql",
                                   "-- head\r\n"
                                   "[wrdsCntFS]\r\nselect 1\r\n\r\nfrom x\r\n"
                                   "  [indented]\r\nselect 2\r\n"
                                   "[wrdsList]\r\n[empty next]\r\n"
                                   "[]\r\nunnamed\r\n"
                                   "[wrdsCntFS]\r\nsecond copy\r\n");
    TSectionStrings s;
    ASSERT_TRUE(s.LoadFromFile(file));
    EXPECT_EQ(s.Sections, (QStringList{"wrdsCntFS", "indented", "wrdsList", "empty next", "", "wrdsCntFS"}));
    EXPECT_EQ(section(s, "WRDSCNTFS"), (QStringList{"select 1", "", "from x"}));  // first of two, ends at the indented header
    EXPECT_EQ(section(s, "indented"), QStringList{});  // a header with a leading blank is not found by name
    EXPECT_EQ(section(s, "wrdslist"), QStringList{});  // directly followed by a header
    EXPECT_EQ(section(s, "missing"), QStringList{});
    EXPECT_EQ(section(s, ""), QStringList{"-- head"});  // the lines before the first header
    qsizetype first, last;
    EXPECT_FALSE(s.FindSection("wrdsList", first, last));
}

TEST(SectionStrings, EmptyNameAndEmptyList) {
    TSectionStrings s;
    EXPECT_EQ(section(s, ""), QStringList{});
    s.SetLines({"[a]", "x"});
    EXPECT_EQ(section(s, ""), QStringList{});  // the file begins with a header
    EXPECT_EQ(section(s, "A"), QStringList{"x"});
    EXPECT_FALSE(s.LoadFromFile("Z:\\no\\such\\file.sql"));
    EXPECT_TRUE(s.isEmpty());
    EXPECT_TRUE(s.Sections.isEmpty());
}
