/*
 * Checks how lines of git log output become commits: records are built by hand or taken from a
 * real repository, parsed, and compared field by field. The single-record and decoration parsers
 * are tested first, then the list parser that skips foreign lines and stores the texts of a
 * listing together. Commit fields are views into that shared storage, so several tests look at
 * addresses and lifetimes as well as values. The last tests cover commits made without git output
 * and the configured identity.
 */
#include "engine/commit.h"

#include <gtest/gtest.h>

#include "fixtures/git_repo.h"

namespace quorvane {
namespace {

std::string record(const std::vector<std::string>& fields) {
    std::string line;
    // The separator goes between fields and not after the last, so a and b become a, the byte 1e,
    // b. Eight fields therefore hold seven separators, and an empty field still counts.
    for (std::size_t i = 0; i < fields.size(); ++i) line += (i ? "\x1e" : "") + fields[i];
    return line;
}

using Labels = std::vector<RefLabel>;

TEST(ParseCommitRecord, ReadsTheEightFields) {
    auto commit = parse_commit_record(record({"a1b2", "a1b", "p1  p2 p3", "2024-05-17 14:03:11 -0300", " Ana Lúcia ",
                                              "ana@example.com", " (HEAD -> refs/heads/main)", " subject with  spaces "}));
    ASSERT_TRUE(commit);
    EXPECT_EQ(commit->id, "a1b2");
    EXPECT_EQ(commit->short_id, "a1b");
    // The parent field has two spaces after p1, yet three parents come out: a run of spaces does
    // not create an empty parent.
    EXPECT_EQ(commit->parents.to_vector(), (std::vector<std::string>{"p1", "p2", "p3"}));
    EXPECT_EQ(commit->parents.size(), 3u);
    EXPECT_EQ(commit->parents[1], "p2");
    EXPECT_EQ(commit->date, "2024-05-17 14:03:11 -0300");
    // Spaces around the author and the subject are part of the text and must survive; only the
    // parents and the decoration are split up.
    EXPECT_EQ(commit->author, " Ana Lúcia ");
    EXPECT_EQ(commit->email, "ana@example.com");
    // The arrow form yields two labels, HEAD first and then the branch it points to.
    EXPECT_EQ(commit->refs, (Labels{{"HEAD", RefKind::Head}, {"main", RefKind::LocalBranch}}));
    EXPECT_EQ(commit->subject, " subject with  spaces ");

    auto root = parse_commit_record(record({"r", "r", "", "d", "a", "e", "", ""}));
    ASSERT_TRUE(root);
    EXPECT_TRUE(root->parents.empty());
    EXPECT_EQ(root->parents.size(), 0u);
    EXPECT_TRUE(root->refs.empty());
}

TEST(ParseCommitRecord, OnlyExactlyEightFieldsAreARecord) {
    // Seven fields are refused as a whole; no partly filled commit is returned.
    EXPECT_FALSE(parse_commit_record(record({"a", "b", "c", "d", "e", "f", "g"})));
    // A subject holding the separator byte makes nine fields.
    EXPECT_FALSE(parse_commit_record(record({"a", "b", "c", "d", "e", "f", "g", "sub", "ject"})));
    EXPECT_FALSE(parse_commit_record(""));
    EXPECT_FALSE(parse_commit_record("warning: something"));
}

// The kind comes from the full prefix, which is then cut off: refs/remotes/origin/main becomes
// origin/main, a remote branch. Names without a known prefix, such as a plain main, the stash or
// the grafted mark, give no label, while the valid names beside them are kept. HEAD keeps its own
// kind even behind a tag mark, but origin/HEAD is a remote branch.
TEST(ParseDecoration, NamesReferencesByKind) {
    struct Case {
        const char* decoration;
        Labels labels;
    };
    for (const Case& c : std::initializer_list<Case>{
             {" (HEAD -> refs/heads/main, refs/remotes/origin/main, tag: refs/tags/v1.0)",
              {{"HEAD", RefKind::Head},
               {"main", RefKind::LocalBranch},
               {"origin/main", RefKind::RemoteBranch},
               {"v1.0", RefKind::Tag}}},
             {" (HEAD)", {{"HEAD", RefKind::Head}}},
             {" (tag: HEAD)", {{"HEAD", RefKind::Head}}},
             {" (refs/remotes/origin/HEAD)", {{"origin/HEAD", RefKind::RemoteBranch}}},
             {" (refs/stash)", {}},
             {" (refs/tags/)", {{"", RefKind::Tag}}},
             {" (grafted, refs/heads/x)", {{"x", RefKind::LocalBranch}}},
             {" (main, origin/main)", {}},
             {"((refs/heads/a))", {{"a", RefKind::LocalBranch}}},
             {"", {}},
             {"   ", {}},
         }) {
        EXPECT_EQ(parse_decoration(c.decoration), c.labels) << c.decoration;
    }
}

TEST(ParseCommitLines, SkipsOtherLinesAndIgnoresCarriageReturns) {
    std::string a = record({"a", "a", "", "d", "n", "e", "", "first"});
    std::string b = record({"b", "b", "a", "d", "n", "e", " (refs/heads/x)", "second"});
    // The warning and the blank line fail the eight-field rule and are dropped without ending the
    // parse, so the second record is still read.
    auto lf = parse_commit_lines(a + "\nwarning: not a record\n\n" + b + "\n");
    auto crlf = parse_commit_lines(a + "\r\n" + b + "\r\n");
    ASSERT_EQ(lf.size(), 2u);
    ASSERT_EQ(crlf.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(lf[i].id, crlf[i].id);
        // The subject is the last field of a line, so a carriage return left in place would show
        // up here.
        EXPECT_EQ(lf[i].subject, crlf[i].subject);
        EXPECT_EQ(lf[i].refs, crlf[i].refs);
    }
    EXPECT_EQ(lf[1].subject, "second");
    EXPECT_EQ(lf[1].refs, (Labels{{"x", RefKind::LocalBranch}}));
    // A commit copied out of its list keeps its text alive.
    Commit kept = lf[1];
    // Emptying both lists leaves the copy as the only holder of the text; its views would dangle
    // if it did not share ownership of the storage.
    lf.clear();
    crlf.clear();
    EXPECT_EQ(kept.subject, "second");
}

// The listing's storage holds the fields once: the decoration's text and the short id (a prefix of
// the id) are not kept, and a repeated author, address or reference name is one text.
TEST(ParseCommitLines, KeepsTheFieldsOnceEach) {
    const std::string long_subject(200, 's');
    const std::string text =
        record({"aaaa1111", "aaaa", "bbbb2222", "2024-05-17 14:03:11 -0300", "Ana", "ana@example.com",
                " (HEAD -> refs/heads/main, refs/remotes/origin/main)", long_subject}) + "\n" +
        record({"bbbb2222", "xyz", "", "2024-05-16 10:00:00 -0300", "Ana", "ana@example.com",
                " (refs/heads/main)", "second"}) + "\n" +
        record({"cccc3333", "cccc", "", "2024-05-15 10:00:00 -0300", "Bruno", "ana@example.com", "", ""}) + "\n";
    auto commits = parse_commit_lines(text);
    ASSERT_EQ(commits.size(), 3u);
    EXPECT_EQ(commits[0].short_id, "aaaa");
    EXPECT_EQ(commits[1].short_id, "xyz");  // not a prefix: kept as given
    EXPECT_EQ(commits[0].parents.to_vector(), (std::vector<std::string>{"bbbb2222"}));
    EXPECT_EQ(commits[0].refs, (Labels{{"HEAD", RefKind::Head}, {"main", RefKind::LocalBranch}, {"origin/main", RefKind::RemoteBranch}}));
    EXPECT_EQ(commits[1].refs, (Labels{{"main", RefKind::LocalBranch}}));
    EXPECT_EQ(commits[0].subject, long_subject);
    EXPECT_EQ(commits[1].date, "2024-05-16 10:00:00 -0300");
    EXPECT_EQ(commits[2].author, "Bruno");
    EXPECT_TRUE(commits[2].subject.empty());

    // Comparing addresses, not contents, proves the text is stored once; equal copies would pass
    // an ordinary comparison. The first and third commits have different authors but share an
    // address, and main is the second label of one commit and the first of another.
    EXPECT_EQ(commits[0].author.data(), commits[1].author.data());
    EXPECT_EQ(commits[0].email.data(), commits[2].email.data());
    EXPECT_EQ(commits[0].refs[1].name.data(), commits[1].refs[0].name.data());
    ASSERT_TRUE(commits[0].storage);
    EXPECT_EQ(commits[0].storage.get(), commits[2].storage.get());
    const std::string& kept = *commits[0].storage;
    // The stored label is only the short name, so finding the prefix would mean that the raw
    // decoration had been kept.
    EXPECT_EQ(kept.find("refs/heads"), std::string::npos);
    // The first and last occurrence are at the same position, so the address appears no more than
    // once, although three records carry it.
    EXPECT_EQ(kept.find("ana@example.com"), kept.rfind("ana@example.com"));
    for (const Commit& c : commits) {
        for (std::string_view field : {c.id, c.short_id, c.parents.text(), c.date, c.author, c.email, c.subject}) {
            // An empty view need not point into the storage, so the bounds below apply only to
            // fields with text.
            if (field.empty()) continue;
            EXPECT_GE(field.data(), kept.data());
            EXPECT_LE(field.data() + field.size(), kept.data() + kept.size());
        }
    }
}

TEST(ParseCommitLines, ReadsRealGitOutput) {
    testing::GitRepo repo;
    std::string first = repo.commit("first");
    repo.checkout_new("topic");
    std::string side = repo.commit("side");
    repo.checkout("main");
    repo.commit("main work");
    std::string merge = repo.merge("topic", "Merge \"topic\" — ação");
    repo.tag("v1.0");
    // Full decoration is required because the parser drops short names such as main, and the iso
    // option gives the date form expected below.
    std::string out = repo.git({"log", std::string(commit_record_format), "--decorate=full", "--date=iso"});
    auto commits = parse_commit_lines(out);
    ASSERT_EQ(commits.size(), 4u);
    EXPECT_EQ(commits[0].id, merge);
    EXPECT_EQ(commits[0].parents.size(), 2u);
    // Git lists the branch that was merged into first, so the tip of topic is the second parent.
    EXPECT_EQ(commits[0].parents[1], side);
    EXPECT_EQ(commits[0].subject, "Merge \"topic\" — ação");
    EXPECT_EQ(commits[0].refs, (Labels{{"HEAD", RefKind::Head}, {"main", RefKind::LocalBranch}, {"v1.0", RefKind::Tag}}));
    EXPECT_EQ(commits[0].date, "2024-01-01 12:04:00 +0000");
    EXPECT_EQ(commits[0].author, "Quorvane Test");
    EXPECT_EQ(commits[0].email, "test@example.com");
    // The log runs from newest to oldest, so the first commit is at the back. The two commits in
    // between lie on separate branches, and their order is not checked.
    EXPECT_EQ(commits.back().id, first);
    EXPECT_TRUE(commits.back().parents.empty());
}

TEST(MakeCommit, OwnsItsTexts) {
    // The strings passed here are temporaries that are gone once this statement ends, so the
    // checks below hold only if the commit made its own copies.
    Commit c = make_commit(std::string("id1"), "i", {"p1", "p2"}, "date", "me", "me@x", {{"main", RefKind::LocalBranch}},
                           std::string("subject"));
    EXPECT_EQ(c.id, "id1");
    EXPECT_EQ(c.parents.to_vector(), (std::vector<std::string>{"p1", "p2"}));
    EXPECT_EQ(c.refs, (Labels{{"main", RefKind::LocalBranch}}));
    EXPECT_EQ(c.subject, "subject");
}

TEST(ReadGitIdentity, ReadsNameAndEmailEachMayBeUnset) {
    testing::GitRepo repo;
    EXPECT_EQ(read_git_identity(repo.path()), (GitIdentity{"Quorvane Test", "test@example.com"}));
    // This removes only the repository's own value, so the check below needs a machine setup in
    // which no user-wide address takes its place. The name must stay readable by itself.
    repo.git({"config", "--unset", "user.email"});
    EXPECT_EQ(read_git_identity(repo.path()), (GitIdentity{"Quorvane Test", ""}));
    // A folder that does not exist is treated like one with nothing configured, not as an error
    // the caller must handle.
    EXPECT_EQ(read_git_identity("/nonexistent/quorvane"), (GitIdentity{"", ""}));
}

}  // namespace
}  // namespace quorvane
