# Writes the test corpus with python3-icalendar: argv[1] the .ics path, argv[2] the number of events.
# Every fourth event is of one kind: a weekly rule with an exception date and an alarm in a zone,
# a UTC meeting with organizer and accented attendees, a moved occurrence, a yearly all-day event.
import sys
from datetime import date, datetime, timedelta, timezone
from icalendar import Calendar, Event, Timezone, TimezoneStandard, vCalAddress, vText, Alarm
import pytz
count = int(sys.argv[2]) if len(sys.argv) > 2 else 4
sp = pytz.timezone('America/Sao_Paulo')
cal = Calendar()
cal.add('prodid', '-//corpus//icalendar//PT')
cal.add('version', '2.0')
tz = Timezone()
tz.add('tzid', 'America/Sao_Paulo')
std = TimezoneStandard()
std.add('tzname', '-03')
std.add('dtstart', datetime(1970, 1, 1, 0, 0, 0))
std.add('tzoffsetfrom', timedelta(hours=-3))
std.add('tzoffsetto', timedelta(hours=-3))
tz.add_component(std)
cal.add_component(tz)
names = ['Reunião de equipe', 'Revisão, orçamento; fase 2', 'Café com a diretoria', 'Férias coletivas']
for i in range(count):
    kind = i % 4
    e = Event()
    uid = f'evento-{i}@corpus.example'
    e.add('uid', uid)
    e.add('dtstamp', datetime(2024, 1, 1, tzinfo=timezone.utc))
    e.add('summary', names[kind] + f' #{i}')
    day = 1 + i % 27
    if kind == 0:
        start = sp.localize(datetime(2024, 3, day, 9, 0))
        e.add('dtstart', start)
        e.add('dtend', start + timedelta(hours=1))
        e.add('rrule', {'freq': 'weekly', 'count': 10, 'byday': ['MO', 'WE']})
        e.add('exdate', [sp.localize(datetime(2024, 3, day, 9, 0)) + timedelta(days=7)])
        e.add('description', 'Pauta:\nitem 1\nitem 2')
        al = Alarm(); al.add('action', 'DISPLAY'); al.add('trigger', timedelta(minutes=-15)); al.add('description', 'lembrete')
        e.add_component(al)
    elif kind == 1:
        start = datetime(2024, 4, day, 14, 30, tzinfo=timezone.utc)
        e.add('dtstart', start)
        e.add('dtend', start + timedelta(minutes=45))
        org = vCalAddress('mailto:ana@corpus.example'); org.params['cn'] = vText('Ana Araújo')
        e['organizer'] = org
        for n, who in enumerate(['bruno', 'cássia']):
            a = vCalAddress(f'mailto:{who}@corpus.example')
            a.params['cn'] = vText(who.title() + ', Equipe')
            a.params['partstat'] = vText('ACCEPTED' if n == 0 else 'TENTATIVE')
            a.params['role'] = vText('REQ-PARTICIPANT')
            e.add('attendee', a, encode=0)
        e.add('location', 'Sala 3; bloco B')
    elif kind == 2:
        e.add('dtstart', sp.localize(datetime(2024, 3, day, 11, 0)))
        e.add('dtend', sp.localize(datetime(2024, 3, day, 12, 0)))
        e.add('recurrence-id', sp.localize(datetime(2024, 3, day, 9, 0)))
        e.add('transp', 'OPAQUE')
    else:
        e.add('dtstart', date(2024, 5, day))
        e.add('dtend', date(2024, 5, day) + timedelta(days=1))
        e.add('transp', 'TRANSPARENT')
        e.add('rrule', {'freq': 'yearly', 'until': datetime(2030, 1, 1, tzinfo=timezone.utc)})
    cal.add_component(e)
open(sys.argv[1], 'wb').write(cal.to_ical())
