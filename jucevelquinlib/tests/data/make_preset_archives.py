#!/usr/bin/env python3
"""Writes the golden preset archives of the tests, straight from the archive grammar (token by token,
independently of the C++ writer). Run from anywhere: python3 make_preset_archives.py"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


class Archive:
    """Blank-separated tokens; a class preamble "0 <version>" before the first value of a class."""

    def __init__(self):
        self.tokens = []
        self.seen = set()
        self.text("serialization::archive")
        self.num(10)

    def num(self, v):
        self.tokens.append(str(v).encode())

    def flt(self, v):
        v = struct.unpack('<f', struct.pack('<f', v))[0]  # the 32-bit float the archive holds
        self.tokens.append(('%.8g' % v).encode())

    def text(self, s):
        b = s if isinstance(s, bytes) else s.encode()
        # length, one blank, the bytes: the bytes are glued to the length token
        self.tokens.append(str(len(b)).encode() + b' ' + b)

    def preamble(self, cls, version):
        if cls in self.seen:
            return
        self.seen.add(cls)
        self.num(0)
        self.num(version)

    def bytes(self):
        return b' '.join(self.tokens) + b'\n'


def text_list(ar, items):
    ar.preamble('textlist', 0)
    ar.num(len(items))
    ar.num(0)
    for t in items:
        ar.text(t)


def text_map(ar, d):
    ar.preamble('textmap', 0)
    ar.num(len(d))
    ar.num(0)
    for k in sorted(d, key=lambda s: s if isinstance(s, bytes) else s.encode()):
        ar.preamble('textpair', 0)
        ar.text(k)
        ar.text(d[k])


def float_map(ar, d):
    ar.preamble('floatmap', 0)
    ar.num(len(d))
    ar.num(0)
    for k in sorted(d):
        ar.preamble('floatpair', 0)
        ar.text(k)
        ar.flt(d[k])


def ident(ar, v, f):
    ar.preamble('id', v)
    if v == 0:
        for t in (f['name'], f['designer'], f['type']):
            ar.text(t)
        ar.num(f['factory'])
        return
    ar.text(f['name'])
    ar.text(f['pack'])
    ar.num(f['instrument'])
    ar.text(f['designer'])
    ar.text(f['type'])
    text_list(ar, f['characteristics'])
    ar.num(f['factory'])
    ar.num(f['favorite'])
    ar.text(f['comment'])
    ar.num(f['date'])
    ar.text(f['version'])
    if v >= 2:
        for x in f['flags']:
            ar.num(x)
        ar.num(f['multi'])
    if v >= 4:
        ar.num(f['mode'])
    if v >= 5:
        ar.num(len(f['ids']))
        ar.num(0)
        for x in f['ids']:
            ar.num(x)
        ar.text(f['reftext'])
    if v == 6:
        ar.num(f['duration'])
        return
    if v >= 7:
        text_map(ar, f['extra'])
    if v in (8, 9):
        text_list(ar, f['tags'])
    if v == 9:
        ar.num(f['playlist'])


def id_list(ar, v, ids):
    ar.preamble('idlist', 0)
    ar.num(len(ids))
    ar.num(7)
    for f in ids:
        ident(ar, v, f)


def preset(v, idv, fields, children=(), nested=None, values=None, strings=None, v0=None):
    ar = Archive()
    ar.preamble('preset', v)
    if v == 0:
        a, b, c, m = v0
        for x in (a, b, c, m):
            ar.num(x)
        ar.num(1)
    ident(ar, idv, fields)
    id_list(ar, idv, list(children))
    if v >= 3:
        ar.preamble('idlistlist', 0)
        ar.num(len(nested or []))
        ar.num(0)
        for lst in nested or []:
            id_list(ar, idv, lst)
    float_map(ar, values or {})
    text_map(ar, strings or {})
    return ar.bytes()


def fields(**kw):
    f = dict(name='', pack='', instrument=0, designer='', type='Unknown', characteristics=[], factory=0,
             favorite=0, comment='', date=0, version='', flags=(0, 0, 0), multi=0, mode=-1, ids=[], reftext='',
             duration=0, extra={}, tags=[], playlist=0)
    f.update(kw)
    return f


def write(name, data):
    with open(os.path.join(HERE, name), 'wb') as out:
        out.write(data)


SINGLE = fields(name='Deep Space', pack='Factory Pack', instrument=54, designer='A. Sound', type='Pad',
                characteristics=['Dark', 'Evolving'], factory=1, favorite=1, comment='two words  and more',
                date=1700000000, version='1.0.0.2146', flags=(200, 0, 7), multi=0, mode=1, ids=[3, -4],
                reftext='ref', extra={'Tags': 'warm|wide', 'PlaylistPreset': '3', 'OriginalPackName': 'Old Pack',
                                      'Zeta': 'kept'})

# A version-7 single preset of this product, with every kind of value.
write('preset_v7_single.archive', preset(
    7, 7, SINGLE,
    values={'Depth': 0.25, 'Rate': 1.0 / 3.0, 'Variations': 0.75, 'Big': 12345.678, 'Neg': -2.5e-7},
    strings={'Blob': b'\x00\x01 \n\xff', '__HW_Mapped__Knob1': b'\x05\x00\x00\x00', 'Empty': ''}))

SLOT1 = fields(name='Lead A', pack='Leads', instrument=54, type='Lead', version='1.0.0.2146', mode=0,
               extra={'Tags': 'bright'})
SLOT2 = fields(name='Bass B', pack='Basses', instrument=30, type='Bass', version='1', mode=1)
PART = fields(name='Part X', pack='Parts', instrument=26, type='Keys', mode=2)
MULTI = fields(name='Combo', pack='Multis', instrument=1, type='Template', multi=2, mode=0,
               extra={'InstrumentPart1': '54', 'InstrumentPart2': '30', 'InstrumentPart1VariationIdx': '0',
                      'InstrumentPart2VariationIdx': '1'})

# A version-7 multi preset of the host-instrument product: two slots, parts in slot 2.
write('preset_v7_multi.archive', preset(
    7, 7, MULTI, children=[SLOT1, SLOT2], nested=[[], [PART, PART]],
    values={'_Slot1_Depth': 0.5, '_Slot2_Depth': 0.125, 'MasterVolume': 0.8},
    strings={'_Slot2___HW_Mapped__Knob1': b'\x19\x00\x00\x00'}))

# Version 0: flag bytes A B C, multi 5, and every value kept as text.
write('preset_v0.archive', preset(
    0, 0, fields(name='Old One', designer='Ann', type='Percussive', factory=1),
    children=[fields(name='Child', designer='Bob', type='Keys', factory=0)],
    values={'Already': 0.5}, strings={'A': '0.25', 'B': 'abc', 'C': '12abc', 'D': ' 7', 'Already': '0.75'},
    v0=(11, 22, 33, 5)))
write('preset_v0_negative_multi.archive', preset(0, 0, fields(name='Neg'), v0=(0, 0, 0, -3)))

# Version 2: no nested children, no mode index.
write('preset_v2.archive', preset(2, 2, fields(name='Two', pack='P', instrument=54, flags=(1, 2, 3), multi=1),
                                  values={'X': 0.5}))

# Version 6: the sample duration; nothing of versions 7 and above.
write('preset_v6.archive', preset(6, 6, fields(name='Six', pack='P', instrument=54, mode=0, duration=441),
                                  values={'X': 0.5}))
write('preset_v6_no_duration.archive', preset(6, 6, fields(name='Six', pack='P', duration=0)))

# Version 9: trailing tags and playlist preset replace the values of the map.
write('preset_v9.archive', preset(9, 9, fields(name='Nine', pack='P', instrument=54, mode=0,
                                              extra={'Tags': 'from|map', 'PlaylistPreset': '4', 'Other': 'x'},
                                              tags=['list', 'tags'], playlist=8),
                                  children=[fields(name='C9', tags=['child'], playlist=2)]))

# Versions too high for this build.
write('preset_v10.archive', preset(10, 7, fields(name='Ten')))
write('preset_id_v10.archive', preset(7, 10, fields(name='Ten')))

# A factory-edit side file with the favourite flag set.
side = Archive()
side.preamble('factorymodified', 7)
side.num(1)
write('factory_modified.archive', side.bytes())
