// The calendar reader and writer against independent iCalendar programs: a corpus written by
// python3-icalendar reads, writes and reads back to equal records, and what we write is read
// without errors by python3-vobject and by libical, with the same UIDs, summaries and starts.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "mail/calendar/ical_reader.hpp"
#include "mail/calendar/ical_writer.hpp"
#include "serde/json.hpp"

namespace ondrel::mail::calendar {
namespace {

const std::filesystem::path kScripts = std::filesystem::path(ONDREL_SOURCE_DIR) / "mail/tests/interop/ical_scripts";

struct PeerRun {
    int status = -1;
    std::string output;
};

PeerRun run_peer_script(const std::string& script, const std::filesystem::path& ics, const std::string& extra = {}) {
    const std::string command =
        "/usr/bin/python3 '" + (kScripts / script).string() + "' '" + ics.string() + "' " + extra + " 2>&1";
    PeerRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    std::size_t n = 0;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, n);
    run.status = pclose(pipe);
    return run;
}

std::string slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::filesystem::path ical_scratch(const std::string& name) {
    const auto dir = std::filesystem::path(ONDREL_BINARY_DIR) / "test-scratch" / "ical" / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

TEST(ICalPeers, CorpusRoundTripsAndPeersReadWhatWeWrite) {
    const auto dir = ical_scratch("corpus");
    const auto corpus = dir / "corpus.ics";
    const auto written = run_peer_script("write_corpus.py", corpus, "40");
    ASSERT_EQ(written.status, 0) << written.output;

    const auto first = parse_ics_events(slurp(corpus));
    ASSERT_EQ(first.size(), 40u);
    const std::string ours = write_vcalendar(first);
    const auto second = parse_ics_events(ours);
    EXPECT_EQ(second, first);
    EXPECT_EQ(write_vcalendar(second), ours);

    const auto ours_path = dir / "ours.ics";
    std::ofstream(ours_path, std::ios::binary) << ours;
    const auto read = run_peer_script("read_with_peers.py", ours_path);
    ASSERT_EQ(read.status, 0) << read.output;
    const auto report = serde::parse_json(read.output);
    ASSERT_TRUE(report.has_value()) << read.output;
    for (const char* peer : {"vobject", "libical"}) {
        const serde::Json* events = report->find(peer);
        ASSERT_TRUE(events && events->is_array()) << peer;
        ASSERT_EQ(events->items().size(), first.size()) << peer;
        for (std::size_t i = 0; i < first.size(); ++i) {
            const serde::Json& event = events->items()[i];
            EXPECT_EQ(event.find("uid")->get_string(), first[i].uid) << peer << " " << i;
            EXPECT_EQ(event.find("summary")->get_string(), first[i].summary) << peer << " " << i;
            EXPECT_EQ(event.find("start")->get_i64(), first[i].start.seconds) << peer << " " << first[i].uid;
        }
    }
}

}  // namespace
}  // namespace ondrel::mail::calendar
