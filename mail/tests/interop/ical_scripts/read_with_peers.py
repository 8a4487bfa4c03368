# Reads an .ics file with python3-vobject and with libical (icalparser, through ctypes) and prints
# each reader's events as JSON: uid, summary and start as seconds since 1970 (UTC). Exits non-zero
# when either reader fails or libical counts parse errors.
import sys, json, ctypes, datetime
import vobject
text = open(sys.argv[1], 'rb').read()

def vobject_events():
    cal = vobject.readOne(text.decode('utf-8'))
    out = []
    for ev in cal.vevent_list:
        start = ev.dtstart.value
        if isinstance(start, datetime.datetime):
            if start.tzinfo is None:
                raise SystemExit('vobject: floating start in ' + ev.uid.value)
            instant = int(start.timestamp())
        else:
            instant = int(datetime.datetime(start.year, start.month, start.day, tzinfo=datetime.timezone.utc).timestamp())
        out.append({'uid': ev.uid.value, 'summary': ev.summary.value if hasattr(ev, 'summary') else '', 'start': instant})
    return out

class IcalTime(ctypes.Structure):
    _fields_ = [('year', ctypes.c_int), ('month', ctypes.c_int), ('day', ctypes.c_int), ('hour', ctypes.c_int),
                ('minute', ctypes.c_int), ('second', ctypes.c_int), ('is_date', ctypes.c_int),
                ('is_daylight', ctypes.c_int), ('zone', ctypes.c_void_p)]

def libical_events():
    lib = ctypes.CDLL('libical.so.3')
    lib.icalparser_parse_string.restype = ctypes.c_void_p
    lib.icalparser_parse_string.argtypes = [ctypes.c_char_p]
    lib.icalcomponent_count_errors.argtypes = [ctypes.c_void_p]
    lib.icalcomponent_string_to_kind.argtypes = [ctypes.c_char_p]
    for name in ('icalcomponent_get_first_component', 'icalcomponent_get_next_component'):
        f = getattr(lib, name); f.restype = ctypes.c_void_p; f.argtypes = [ctypes.c_void_p, ctypes.c_int]
    for name in ('icalcomponent_get_uid', 'icalcomponent_get_summary'):
        f = getattr(lib, name); f.restype = ctypes.c_char_p; f.argtypes = [ctypes.c_void_p]
    lib.icalcomponent_get_dtstart.restype = IcalTime
    lib.icalcomponent_get_dtstart.argtypes = [ctypes.c_void_p]
    lib.icaltime_as_timet_with_zone.restype = ctypes.c_int64
    lib.icaltime_as_timet_with_zone.argtypes = [IcalTime, ctypes.c_void_p]
    root = lib.icalparser_parse_string(text)
    if not root:
        raise SystemExit('libical: nothing parsed')
    errors = lib.icalcomponent_count_errors(root)
    if errors:
        raise SystemExit(f'libical: {errors} errors')
    kind = lib.icalcomponent_string_to_kind(b'VEVENT')
    out = []
    ev = lib.icalcomponent_get_first_component(root, kind)
    while ev:
        tt = lib.icalcomponent_get_dtstart(ev)
        summary = lib.icalcomponent_get_summary(ev)
        out.append({'uid': lib.icalcomponent_get_uid(ev).decode(), 'summary': (summary or b'').decode(),
                    'start': lib.icaltime_as_timet_with_zone(tt, tt.zone), 'zoned': bool(tt.zone) or bool(tt.is_date)})
        ev = lib.icalcomponent_get_next_component(root, kind)
    return out

print(json.dumps({'vobject': vobject_events(), 'libical': libical_events()}, ensure_ascii=False))
