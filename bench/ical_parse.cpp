// Reading a large iCalendar file into calendar events.
//
//   /usr/bin/python3 mail/tests/interop/ical_scripts/write_corpus.py /tmp/20000.ics 20000
//   build/release/bench/bench_ical_parse /tmp/20000.ics
//
// Reads the file and parses it once, printing the event count: a whole-process timing to set
// beside python3-icalendar's Calendar.from_ical on the same file
//   /usr/bin/python3 -c "import sys, icalendar; icalendar.Calendar.from_ical(open(sys.argv[1],'rb').read())" FILE
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "mail/calendar/ical_reader.hpp"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "uso: %s ARQUIVO.ics\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    const auto events = ondrel::mail::calendar::parse_ics_events(buffer.str());
    std::printf("%zu eventos\n", events.size());
    return events.empty() ? 1 : 0;
}
