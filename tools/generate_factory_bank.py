#!/usr/bin/env python3
"""Writes source/presets/FactoryBankTable.inc, the constant table of the 512 factory presets.

    python3 tools/generate_factory_bank.py            rewrites the table
    python3 tools/generate_factory_bank.py --check    exits 1 when the table is not what a fresh run writes

Names, categories and bank order come from factory_bank_names.py. "Default" and "Floating Choir" hold
fixed values. Every other entry is voiced by the sound family its name calls for within its category
(the last word of the name picks the family, the first word shades it), varied by a random stream
seeded from the entry's name and the parameter id, so an edit to one parameter moves nothing else.
ENTRY_OVERRIDES voices single entries by hand: the eighty offered presets, whose voicings the bank
report (bench/BankReport) renders and measures, and the entries that carry a range's extreme.
Whole-bank passes then meet the bank's counts exactly: mono, legato and unison entries per category,
which effect modules are on, which of those are on at Mix 0, the delay selectors beyond their range,
and the extremes of every core value's range. An entry voiced by hand keeps the modes and modules it
names, and the passes place the rest of each count on the other entries.

Values are kept as integer thousandths and written with at most three decimals; the script uses only
integer and exactly rounded float arithmetic and its own random generator, so every run of Python 3
writes the same bytes.
"""

import hashlib
import os
import sys

from factory_bank_names import FACTORY_BANK_NAMES

OUTPUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "source", "presets", "FactoryBankTable.inc")

# Core ids in preset order, each with the range its values span over the bank and its step in thousandths.
# A switch spans 0 to 1; "fixed" values are the same in every entry.
SEMITONE, TENTH, KNOB, INDEX = 1000, 100, 1, 1000
CORE = [
    ("oscAFreq", -24, 36, SEMITONE), ("oscASaw", 0, 1, INDEX), ("oscAPulse", 0, 1, INDEX),
    ("oscAPW", 0.4, 9.9, KNOB), ("oscASync", 0, 1, INDEX), ("oscBFreq", -24, 28, SEMITONE),
    ("oscBFine", -22, 17.6, TENTH), ("oscBSaw", 0, 1, INDEX), ("oscBTri", 0, 1, INDEX),
    ("oscBPulse", 0, 1, INDEX), ("oscBPW", 0.4, 9.9, KNOB), ("oscBLo", 0, 1, INDEX), ("oscBKbd", 0, 1, INDEX),
    ("mixA", 0, 10, KNOB), ("mixB", 0, 10, KNOB), ("mixNoise", 0, 6.744, KNOB), ("cutoff", 0, 10, KNOB),
    ("reso", 0, 7.04, KNOB), ("filtEnvAmt", 0, 10, KNOB), ("filtKbd", 0, 2, INDEX), ("filtRev", 0, 1, INDEX),
    ("velFilter", 0, 3.633, KNOB), ("velAmp", 0, 4.45, KNOB), ("fAtk", 0, 10, KNOB), ("fDec", 0, 10, KNOB),
    ("fSus", 0, 10, KNOB), ("fRel", 0, 10, KNOB), ("aAtk", 0, 10, KNOB), ("aDec", 0, 10, KNOB),
    ("aSus", 0, 10, KNOB), ("aRel", 0, 10, KNOB), ("relOn", 1, 1, INDEX), ("pmFiltEnv", 0, 10, KNOB),
    ("pmOscB", 0, 10, KNOB), ("pmToFreqA", 0, 1, INDEX), ("pmToPWA", 0, 1, INDEX), ("pmToFilter", 0, 1, INDEX),
    ("lfoRate", 0, 10, KNOB), ("lfoSync", 0, 0, INDEX), ("lfoDiv", 8, 8, INDEX), ("lfoAmount", 0, 0, KNOB),
    ("lfoSaw", 0, 1, INDEX), ("lfoTri", 0, 1, INDEX), ("lfoSqr", 0, 1, INDEX), ("lfoSrcMix", 0, 10, KNOB),
    ("wmFreqA", 0, 1, INDEX), ("wmFreqB", 0, 1, INDEX), ("wmPWA", 0, 1, INDEX), ("wmPWB", 0, 1, INDEX),
    ("wmFilter", 0, 1, INDEX), ("voices", 0, 9, INDEX), ("glide", 0, 8.76, KNOB), ("glideMode", 0, 2, INDEX),
    ("unison", 0, 1, INDEX), ("uniVoices", 2, 2, INDEX), ("detune", 0, 5.755, KNOB), ("drift", 0, 10, KNOB),
    ("bendRange", 1, 2, INDEX), ("masterTune", 0, 0, TENTH), ("volume", -23.3, 6, TENTH), ("fxOn", 1, 1, INDEX),
    ("drive", 0, 9.96, KNOB), ("toneLow", -12, 12, TENTH), ("toneHigh", -12, 12, TENTH), ("fxRouting", 0, 0, INDEX),
]
CORE_IDS = [row[0] for row in CORE]

# Module order of the preset ids; only Vibe, Delay and Space are ever on.
MODULES = ["mDrive", "mLofi", "mChop", "mGrain", "mVibe", "mScan", "mDelay", "mSpace"]
PLAYED_MODULES = ["mVibe", "mDelay", "mSpace"]
MODULE_FIELDS = ["On", "Model", "A", "B", "C", "D", "E", "F", "S1", "S2", "Sel", "Mix"]
OFF_MODULE = [0, 0, 5, 5, 5, 5, 5, 5, 0, 0, 0, 5]

CATEGORIES = ["Keys", "Bass", "Lead", "Pad", "Brass", "Strings", "Organ", "Sequence", "Synth", "Texture"]

# Whole-bank counts, fixed entries included.
MODULES_ON = {"mVibe": 325, "mDelay": 208, "mSpace": 253}
ENTRIES_WITH_MODULES_ON = {0: 76, 1: 150, 2: 222, 3: 64}
ON_AT_MIX_ZERO = {"mVibe": 52, "mDelay": 8, "mSpace": 38}
MONO_ENTRIES = {"Bass": 45, "Lead": 49}
LEGATO_ENTRIES = {"Bass": 25, "Lead": 20, "Brass": 1}
UNISON_ENTRIES = {"Lead": 29, "Bass": 22, "Sequence": 7, "Texture": 7, "Synth": 5, "Pad": 3, "Brass": 2, "Keys": 1}

# Delay division selectors kept beyond the selector's last index; applying one clamps it to that index.
DELAY_SELECTOR_BEYOND_RANGE = {
    "Mellow Chorus": 9, "Dusty Hammer": 11, "Cutting Beacon": 10, "Thin Thread": 9, "Frozen Mist": 11,
    "Noble Call": 10, "Warm Blare": 9, "Broad Section": 11, "Bold Horn": 10, "Stately Bell": 9,
    "Proud Bell": 11, "Rotary Chapel": 10, "Cinder Layer": 9, "Rust Bed": 11, "Powder Veil": 10,
}

# The eighty names offered as programs: extremes and silent modules go to other entries first.
OFFERED = set("""Hazel Console|Autumn Suitcase|Mellow Lattice|Honey Damper|Rosewood Bell|Ivory Console|Sunlit Vibrato|
Mellow Chorus|Low Weight|Dark Coil|Rooted Ballast|Slate Rail|Obsidian Core|Blunt Rumble|Heavy Rumble|Heavy Anchor|
Solo Point|Lone Arrow|Chrome Wire|Spark Banner|Bright Call|Arc Arrow|Blade Voice|Silver Wire|Floating Choir|
Drifting Expanse|Endless Wash|Floating Drift|Dusk Aura|Ether Expanse|Wide Swell|Amber Halo|Warm Bell|Noble Section|
Bright Bell|Copper Call|Proud Section|Stately Flare|Copper Fanfare|Warm Blare|Amber Ensemble|Wide Bow|Warm Bow|
Soft Bow|Nocturne Bow|Tender Divider|Amber Bank|Hushed Arco|Chapel Stop|Upper Manual|Quiet Transept|Smoke Loft|
Sunday Chapel|Rotary Bench|Dusty Manual|Hollow Drawbar|Motor Loop|Chrome Run|Chrome Loop|Iron Cycle|Clock Drive|
Iron Ladder|Motor Engine|Motor Run|Cobalt Engine|Analog Patch|Voltage Array|Silver Voice|Bias Core|Patch Layer|
Circuit Core|Analog Cell|Frost Surface|Frost Texture|Cinder Layer|Frost Veil|Sediment Wash|Powder Surface|
Powder Veil|Silt Layer""".replace("\n", "").split("|"))

# The two entries whose values are fixed: the core values in preset order, then the played modules' rows.
FIXED_ENTRIES = {
    "Default": (
        [0, 1, 0, 5.05, 0, 0, -11, 1, 0, 0, 5.05, 0, 1, 6.48, 0, 0, 5.96, 0, 3.88, 2, 1, 0, 0, 0, 5.54, 10, 0,
         0, 5.543, 10, 0.28, 1, 0, 0, 0, 0, 0, 7.64, 0, 8, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 2, 1.52,
         1.24, 2, 0, -10.4, 1, 0, 0, 0, 0],
        {"mVibe": [1, 0, 5.574, 2.2, 2.268, 0, 5, 5, 1, 0, 1, 0],
         "mSpace": [1, 0, 4.973, 5.93, 1, 5, 5, 5, 0, 0, 0, 0]},
    ),
    "Floating Choir": (
        [-12, 1, 0, 5.05, 0, -12, -15.6, 1, 0, 0, 5.05, 0, 1, 10, 10, 0, 0.242, 0, 4, 2, 1, 0, 0, 5.397, 7.72,
         6.184, 7.339, 0, 0, 10, 7.84, 1, 0, 0, 0, 0, 0, 5, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0, 2, 5,
         1.24, 2, 0, -11, 1, 0, 0, 0, 0],
        {"mVibe": [1, 0, 4.672, 7.49, 2.268, 0, 5, 5, 1, 0, 1, 5],
         "mSpace": [1, 0, 4.973, 5.93, 1, 5, 5, 5, 0, 0, 0, 2.528]},
    ),
}


class Span:
    """A value drawn evenly between two bounds."""

    def __init__(self, low, high):
        self.low, self.high = low, high

    def draw(self, stream):
        return self.low + (self.high - self.low) * stream.unit()


class Pick:
    """One of a few values, each as likely."""

    def __init__(self, *options):
        self.options = options

    def draw(self, stream):
        return self.options[stream.next() % len(self.options)]


class Chance:
    """A switch that is on with the given probability."""

    def __init__(self, probability):
        self.probability = probability

    def draw(self, stream):
        return 1 if stream.unit() < self.probability else 0


class Stream:
    """splitmix64 seeded from a SHA-256 of the key: the same numbers on every platform and Python version."""

    MASK = (1 << 64) - 1

    def __init__(self, key):
        self.state = int.from_bytes(hashlib.sha256(key.encode("utf-8")).digest()[:8], "little")

    def next(self):
        self.state = (self.state + 0x9E3779B97F4A7C15) & self.MASK
        z = self.state
        z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & self.MASK
        z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & self.MASK
        return z ^ (z >> 31)

    def unit(self):
        return (self.next() >> 11) / float(1 << 53)


def draw(choice, name, key):
    return choice.draw(Stream(name + "/" + key)) if hasattr(choice, "draw") else choice


class Family:
    """A sound family: the core values it voices, its leanings and which effect modules suit it."""

    def __init__(self, cues, core, mono=0.0, legato=0.0, unison=0.1, vibe=0.5, delay=0.3, space=0.5):
        self.cues = cues
        self.core = core
        self.leanings = {"mono": mono, "legato": legato, "unison": unison,
                         "mVibe": vibe, "mDelay": delay, "mSpace": space}


# Switches voiced together, so that an oscillator always has a waveform.
JOINT_SWITCHES = {
    "waveA": ("oscASaw", "oscAPulse"),
    "waveB": ("oscBSaw", "oscBTri", "oscBPulse"),
    "lfo": ("lfoSaw", "lfoTri", "lfoSqr"),
    "wheel": ("wmFreqA", "wmFreqB", "wmPWA", "wmPWB", "wmFilter"),
}
A_SAW, A_PULSE, A_SAW_AND_PULSE = (1, 0), (0, 1), (1, 1)
B_SAW, B_TRI, B_PULSE, B_SAW_AND_PULSE = (1, 0, 0), (0, 1, 0), (0, 0, 1), (1, 0, 1)
TRIANGLE, SAW, SQUARE, TRIANGLE_AND_SQUARE = (0, 1, 0), (1, 0, 0), (0, 0, 1), (0, 1, 1)
VIBRATO, FILTER_SWEEP, WIDTH_SWEEP, VIBRATO_AND_FILTER, DEFAULT_ROUTE = (
    (1, 1, 0, 0, 0), (0, 0, 0, 0, 1), (0, 0, 1, 1, 0), (1, 1, 0, 0, 1), (0, 0, 0, 0, 0))

# Starting point of every voice, overridden by category and family.
BASE_VOICE = {
    "oscAFreq": 0, "waveA": A_SAW, "oscAPW": 5.05, "oscASync": 0, "oscBFreq": 0, "oscBFine": Span(-6, 6),
    "waveB": B_SAW, "oscBPW": 5.05, "oscBLo": 0, "oscBKbd": 1, "mixA": 7, "mixB": 5,
    "mixNoise": 0, "cutoff": 5, "reso": Span(0, 1), "filtEnvAmt": 3, "filtKbd": 2, "filtRev": Pick(1, 1, 1, 0),
    "velFilter": 0, "velAmp": Span(0, 1.5), "fAtk": 0, "fDec": 5, "fSus": 5, "fRel": 4, "aAtk": 0, "aDec": 5,
    "aSus": 10, "aRel": 4, "relOn": 1, "pmFiltEnv": 0, "pmOscB": 0, "pmToFreqA": 0, "pmToPWA": 0, "pmToFilter": 0,
    "lfoRate": Span(5.8, 7.2), "lfoSync": 0, "lfoDiv": 8, "lfoAmount": 0, "lfo": TRIANGLE, "lfoSrcMix": 0, "wheel": VIBRATO, "voices": Pick(5, 6, 7), "glide": 0, "glideMode": 0, "unison": 0, "uniVoices": 2,
    "detune": Span(0.8, 2), "drift": Span(0.8, 2.5), "bendRange": 2, "masterTune": 0, "volume": Span(-12, -8),
    "fxOn": 1, "drive": 0, "toneLow": 0, "toneHigh": 0, "fxRouting": 0,
}

CATEGORY_VOICE = {
    "Keys": {"voices": Pick(6, 7, 8, 9), "bendRange": Pick(2, 2, 1), "velAmp": Span(1.5, 4.2),
             "wheel": Pick(VIBRATO, VIBRATO, VIBRATO_AND_FILTER, DEFAULT_ROUTE)},
    "Bass": {"voices": Pick(2, 3, 4), "volume": Span(-10, -6.5), "drift": Span(0.3, 1.5),
             "wheel": Pick(FILTER_SWEEP, FILTER_SWEEP, VIBRATO)},
    "Lead": {"voices": Pick(2, 3, 4), "volume": Span(-13, -9), "lfo": Pick(TRIANGLE, TRIANGLE, SQUARE),
             "wheel": Pick(VIBRATO, VIBRATO, VIBRATO_AND_FILTER, FILTER_SWEEP)},
    "Pad": {"voices": Pick(6, 7, 8, 9), "volume": Span(-12, -8.5), "drift": Span(1.5, 4),
            "wheel": Pick(VIBRATO, WIDTH_SWEEP, FILTER_SWEEP, DEFAULT_ROUTE)},
    "Brass": {"voices": Pick(5, 6, 7, 8), "wheel": Pick(VIBRATO, VIBRATO_AND_FILTER)},
    "Strings": {"voices": Pick(6, 7, 8, 9), "drift": Span(1.5, 3.5), "wheel": Pick(VIBRATO, WIDTH_SWEEP)},
    "Organ": {"voices": Pick(7, 8, 9), "bendRange": Pick(2, 1), "drift": Span(0.2, 1),
              "wheel": Pick(VIBRATO, DEFAULT_ROUTE, FILTER_SWEEP)},
    "Sequence": {"voices": Pick(3, 4, 5), "volume": Span(-12, -8.5), "wheel": Pick(FILTER_SWEEP, VIBRATO)},
    "Synth": {"voices": Pick(5, 6, 7, 8), "lfo": Pick(TRIANGLE, SAW, SQUARE, TRIANGLE_AND_SQUARE),
              "wheel": Pick(VIBRATO, FILTER_SWEEP, WIDTH_SWEEP, VIBRATO_AND_FILTER)},
    "Texture": {"voices": Pick(5, 6, 7, 8, 9), "drift": Span(4, 8.5), "volume": Span(-11, -6),
                "lfo": Pick(TRIANGLE, SAW, SQUARE, TRIANGLE_AND_SQUARE), "lfoSrcMix": Span(0, 10),
                "wheel": Pick(FILTER_SWEEP, WIDTH_SWEEP, VIBRATO_AND_FILTER)},
}

# The first family of a category is its default; a family is chosen by the last word of the name.
FAMILIES = {
    "Keys": [
        Family(("Tine", "Suitcase", "Stage", "Tremolo", "Vibrato", "Chorus"), {
            "waveA": A_PULSE, "oscAPW": Span(4.4, 5.6), "waveB": B_TRI,
            "oscBFreq": Pick(12, 0), "mixA": Span(4, 6.5), "mixB": Span(6, 9), "cutoff": Span(3.2, 4.8),
            "filtEnvAmt": Span(2, 4), "filtKbd": Pick(1, 2), "fDec": Span(3.5, 5), "fSus": Span(1, 4),
            "fRel": Span(3, 5), "aDec": Span(5.5, 6.8), "aSus": Span(0, 2.5), "aRel": Span(4, 5.5),
            "velFilter": Span(1, 3.6)}, vibe=0.95, delay=0.3, space=0.45),
        Family(("Reed", "Panel", "Keybed", "Action"), {
            "waveA": A_PULSE, "oscAPW": Span(2.5, 4), "waveB": Pick(B_SAW_AND_PULSE, B_PULSE),
            "mixA": Span(7, 9), "mixB": Span(3, 6), "cutoff": Span(4, 5.5), "reso": Span(0.5, 2),
            "filtEnvAmt": Span(3, 5), "fDec": Span(3, 4.5), "fSus": Span(2, 4), "aDec": Span(5, 6.5),
            "aSus": Span(1, 3), "aRel": Span(3.5, 5), "velFilter": Span(0.5, 2.5), "drive": Span(0, 2.5)},
            vibe=0.7, delay=0.25, space=0.35),
        Family(("Bell", "Chime", "Lattice"), {
            "oscAFreq": Pick(0, 12, 12, 24), "oscBFreq": Pick(7, 19, 24, 12), "waveB": B_TRI,
            "pmOscB": Span(2, 5), "pmToFreqA": 1, "mixA": Span(7, 9), "mixB": Span(2, 5), "cutoff": Span(6, 8),
            "filtEnvAmt": Span(1, 3), "fDec": Span(4, 6), "fSus": Span(2, 5), "aDec": Span(6.2, 7.2), "aSus": 0,
            "aRel": Span(5.5, 7), "velFilter": Span(0, 1.5)}, vibe=0.4, delay=0.45, space=0.8),
        Family(("Felt", "Hammer", "Damper", "Parlour", "Console"), {
            "oscBFreq": Pick(0, 12), "oscBFine": Span(-8, 8), "mixA": Span(6, 8), "mixB": Span(3, 6),
            "cutoff": Span(3.5, 5.5), "filtEnvAmt": Span(3.5, 5.5), "fDec": Span(4.5, 6), "fSus": Span(0, 2),
            "fRel": Span(4, 5), "aDec": Span(6, 7), "aSus": Span(0, 1.5), "aRel": Span(4.5, 5.8),
            "velFilter": Span(2, 3.6)}, vibe=0.6, delay=0.2, space=0.6),
        Family(("Hollow", "Alcove"), {
            "waveA": A_PULSE, "oscAPW": Pick(Span(0.4, 2.5), Span(7.5, 9.9)), "waveB": B_TRI, "oscBFreq": 12, "mixA": Span(7, 9), "mixB": Span(2, 4), "cutoff": Span(4.5, 6.5),
            "reso": Span(1, 3), "filtEnvAmt": Span(2.5, 4.5), "fDec": Span(3, 4.5), "fSus": Span(0, 2),
            "aDec": Span(4.5, 6), "aSus": Span(0, 3), "aRel": Span(3, 4.5)}, vibe=0.7, delay=0.35, space=0.5),
    ],
    "Bass": [
        Family(("Rumble", "Trench", "Foundation", "Bedrock", "Bed", "Weight", "Anchor"), {
            "oscAFreq": Pick(-24, -12, -12), "waveA": A_PULSE, "oscAPW": Span(4.5, 5.5), "waveB": B_TRI,
            "oscBFreq": Pick(-24, -12), "mixA": Span(6, 8), "mixB": Span(6, 9),
            "cutoff": Span(1.8, 3.2), "filtEnvAmt": Span(0.5, 2), "fDec": Span(4, 5), "fSus": Span(5, 8),
            "aRel": Span(3.5, 4.5), "filtKbd": Pick(1, 2)}, mono=0.85, legato=0.5, unison=0.15,
            vibe=0.1, delay=0.05, space=0.05),
        Family(("Pylon", "Keel", "Hull", "Rail", "Girder", "Bucket"), {
            "oscAFreq": -12, "oscBFreq": Pick(-12, -24, 0), "oscBFine": Span(-8, 8), "mixA": Span(7, 9),
            "mixB": Span(4, 7), "cutoff": Span(2, 3.8), "reso": Span(1, 3.5), "filtEnvAmt": Span(4, 7),
            "fDec": Span(3, 4.5), "fSus": Span(0, 2), "aDec": Span(4.5, 6), "aSus": Span(4, 8),
            "aRel": Span(3.5, 4.5), "velFilter": Span(1, 3)}, mono=0.7, legato=0.4, unison=0.3,
            vibe=0.2, delay=0.15, space=0.1),
        Family(("Ladder", "Transistor", "Coil", "Cascade"), {
            "oscAFreq": -12, "waveA": Pick(A_SAW, A_PULSE), "oscBFreq": -12, "mixA": Span(8, 10),
            "mixB": Span(0, 3), "cutoff": Span(1.5, 3), "reso": Span(4, 7.2), "filtEnvAmt": Span(5, 8.5),
            "fDec": Span(3.5, 5), "fSus": Span(0, 1.5), "aSus": Span(8, 10), "aRel": Span(3.5, 4.5),
            "glide": Span(1, 3), "filtRev": Pick(0, 1), "drive": Span(1, 4)}, mono=0.95, legato=0.9,
            unison=0.1, vibe=0.1, delay=0.3, space=0.1),
        Family(("Core", "Ballast"), {
            "oscAFreq": -12, "waveA": A_PULSE, "oscAPW": Span(3, 4.5), "oscBFreq": -12,
            "mixA": Span(7, 9), "mixB": Span(5, 8), "cutoff": Span(3, 4.5), "reso": Span(0.5, 2),
            "filtEnvAmt": Span(2, 4), "fDec": Span(4, 5.5), "fSus": Span(2, 5), "aSus": Span(8, 10),
            "aRel": Span(3.5, 4.5), "detune": Span(1.5, 3)}, mono=0.35, legato=0.3, unison=0.5,
            vibe=0.65, delay=0.1, space=0.3),
        Family(("Drive",), {
            "oscAFreq": -12, "oscASync": 1, "oscBFreq": -12, "mixA": Span(8, 10), "mixB": Span(3, 6),
            "cutoff": Span(3, 4.5), "reso": Span(1, 3), "filtEnvAmt": Span(4, 6), "fDec": Span(3.5, 5),
            "fSus": Span(1, 3), "pmFiltEnv": Span(2, 4), "pmToFreqA": 1, "drive": Span(5, 9.96),
            "aRel": Span(3.5, 4.5)}, mono=0.8, legato=0.6, unison=0.3, vibe=0.1, delay=0.1, space=0.1),
    ],
    "Lead": [
        Family(("Line", "Lead", "Ribbon", "Thread", "Song", "Voice", "Call", "Cry"), {
            "oscBFreq": Pick(0, 12, 7, -12), "oscBFine": Span(3, 9), "mixA": Span(8, 10), "mixB": Span(4, 8),
            "cutoff": Span(5, 7.5), "reso": Span(1, 3), "filtEnvAmt": Span(2, 5), "fDec": Span(4, 6),
            "fSus": Span(4, 7), "aAtk": Span(0, 1.5), "aSus": Span(8.5, 10), "aRel": Span(3.5, 5),
            "glide": Span(1, 3.5), "glideMode": Pick(1, 0)}, mono=0.8, legato=0.7, unison=0.3,
            vibe=0.3, delay=0.8, space=0.45),
        Family(("Blade", "Edge", "Lance", "Spire", "Flare", "Arrow"), {
            "oscAFreq": Pick(7, 12, 19), "oscASync": 1, "oscBFreq": 0, "pmFiltEnv": Span(2, 6), "pmToFreqA": 1,
            "pmToFilter": Chance(0.3), "mixA": Span(8, 10), "mixB": Span(0, 4), "cutoff": Span(6, 8),
            "reso": Span(0.5, 2), "filtEnvAmt": Span(2, 4), "fDec": Span(4, 5.5), "fSus": Span(3, 6),
            "aSus": Span(8, 10), "aRel": Span(3.5, 4.5), "glide": Span(0, 2), "glideMode": Pick(1, 0),
            "drive": Span(0, 3)}, mono=0.6, legato=0.5, unison=0.25, vibe=0.2, delay=0.7, space=0.4),
        Family(("Point", "Signal", "Beacon", "Wire", "Filament"), {
            "waveA": A_PULSE, "oscAPW": Span(2, 4.5), "waveB": Pick(B_PULSE, B_TRI), "oscBFreq": Pick(12, 0, -12), "mixA": Span(8, 10), "mixB": Span(3, 6),
            "cutoff": Span(5, 7), "reso": Span(0.5, 2.5), "filtEnvAmt": Span(2, 4), "fDec": Span(4, 5.5),
            "fSus": Span(4, 7), "aSus": Span(8.5, 10), "aRel": Span(3.5, 4.5), "glide": Span(0, 2.5),
            "glideMode": Pick(1, 0)}, mono=0.5, legato=0.4, unison=0.3, vibe=0.2, delay=0.5, space=0.2),
        Family(("Banner",), {
            "oscBFreq": Pick(0, 12), "mixA": Span(8, 10), "mixB": Span(6, 9), "cutoff": Span(5.5, 7.5),
            "filtEnvAmt": Span(2, 4), "fDec": Span(4, 5.5), "fSus": Span(5, 7), "aSus": Span(9, 10),
            "aRel": Span(3.5, 5), "detune": Span(2.5, 5), "glide": Span(0, 1.5)}, mono=0.4, legato=0.3,
            unison=0.95, vibe=0.4, delay=0.6, space=0.5),
    ],
    "Pad": [
        Family(("Expanse", "Field", "Plain", "Reach", "Horizon", "Bank"), {
            "oscBFreq": Pick(0, -12, 12), "oscBFine": Span(-15, 15), "mixA": Span(7, 10), "mixB": Span(7, 10),
            "cutoff": Span(2.5, 4.5), "filtEnvAmt": Span(1.5, 4), "fAtk": Span(3, 6), "fDec": Span(6, 8),
            "fSus": Span(4, 7), "fRel": Span(6, 7.5), "aAtk": Span(6.5, 7.8), "aSus": Span(8, 10),
            "aRel": Span(6.5, 7.8), "detune": Span(1.5, 4)}, unison=0.05, vibe=0.75, delay=0.3, space=0.9),
        Family(("Choir", "Ensemble", "Halo", "Aura"), {
            "oscAFreq": Pick(-12, 0), "oscBFreq": Pick(-12, 0), "oscBFine": Span(-18, -8), "mixA": 10,
            "mixB": Span(8, 10), "cutoff": Span(0.2, 2.5), "filtEnvAmt": Span(3.5, 5), "fAtk": Span(4.5, 6.5),
            "fDec": Span(7, 8), "fSus": Span(5.5, 7), "fRel": Span(6.5, 7.5), "aAtk": Span(5, 7),
            "aSus": 10, "aRel": Span(7, 8), "detune": Span(3.5, 5.5)}, unison=0.05, vibe=0.85, space=0.95),
        Family(("Veil", "Glow", "Bloom", "Swell"), {
            "waveA": A_PULSE, "oscAPW": Span(3, 7), "waveB": B_PULSE, "oscBPW": Span(3, 7),
            "mixA": Span(7, 9.5), "mixB": Span(6, 9), "cutoff": Span(3, 5), "filtEnvAmt": Span(2, 4.5),
            "fAtk": Span(4, 7), "fDec": Span(6, 8), "fSus": Span(4, 7), "fRel": Span(6, 7.5), "aAtk": Span(6.5, 8),
            "aSus": Span(8, 10), "aRel": Span(6.5, 7.8)}, unison=0.05, vibe=0.8, delay=0.3, space=0.85),
        Family(("Wash", "Haze", "Mist", "Hush", "Cloud", "Drift"), {
            "oscBFreq": Pick(0, 12, 7), "waveB": Pick(B_SAW, B_TRI), "mixA": Span(6, 9), "mixB": Span(5, 9),
            "mixNoise": Span(0.5, 3), "cutoff": Span(1.5, 3.5), "filtEnvAmt": Span(1.5, 3.5), "fAtk": Span(5, 7),
            "fDec": Span(7, 8.5), "fSus": Span(3, 6), "fRel": Span(7, 8), "aAtk": Span(6.8, 8),
            "aSus": Span(8, 10), "aRel": Span(7.5, 8.8), "drift": Span(3, 6)}, unison=0.05,
            vibe=0.6, delay=0.4, space=0.95),
    ],
    "Brass": [
        Family(("Section", "Ensemble", "Chorale", "Fanfare", "Salute"), {
            "oscBFine": Span(5, 12), "mixA": Span(8, 10), "mixB": Span(6, 9), "cutoff": Span(2, 3.5),
            "filtEnvAmt": Span(5, 7.5), "fAtk": Span(4.5, 6), "fDec": Span(4.5, 6), "fSus": Span(4, 6.5),
            "fRel": Span(4, 5), "aAtk": Span(3, 4.5), "aSus": Span(8, 10), "aRel": Span(4, 5),
            "velFilter": Span(1, 3)}, legato=0.1, unison=0.15, vibe=0.55, delay=0.2, space=0.65),
        Family(("Horn", "Call", "Bell", "Flare", "Blare"), {
            "oscBFreq": Pick(0, 12), "mixA": Span(8, 10), "mixB": Span(2, 5), "cutoff": Span(1.5, 3),
            "reso": Span(0.5, 2), "filtEnvAmt": Span(6, 8.5), "fAtk": Span(4.5, 6.3), "fDec": Span(4.5, 6),
            "fSus": Span(3.5, 6), "fRel": Span(4, 5), "aAtk": Span(3, 4.5), "aSus": Span(8, 10),
            "aRel": Span(4, 5), "velFilter": Span(1.5, 3.6), "drive": Span(0, 2), "glide": Span(0, 1)},
            legato=0.3, unison=0.1, vibe=0.4, delay=0.2, space=0.6),
    ],
    "Strings": [
        Family(("Ensemble", "Bank", "Choir", "Divider"), {
            "oscBFine": Span(-12, 12), "mixA": Span(8, 10), "mixB": Span(7, 10), "cutoff": Span(3.5, 5.5),
            "filtEnvAmt": Span(1, 2.5), "fAtk": Span(3, 4.5), "fDec": Span(5, 7), "fSus": Span(6, 9),
            "fRel": Span(5.5, 7), "aAtk": Span(6.2, 7.5), "aSus": Span(9, 10), "aRel": Span(5.5, 7),
            "detune": Span(2, 4)}, unison=0.1, vibe=0.95, delay=0.2, space=0.8),
        Family(("Bow", "Arco", "Cantabile", "Sostenuto"), {
            "waveA": A_PULSE, "oscAPW": Span(2.5, 4.5), "oscBPW": Span(5.5, 7.5), "waveB": B_SAW_AND_PULSE,
            "mixA": Span(8, 10), "mixB": Span(6, 9), "cutoff": Span(3, 5), "filtEnvAmt": Span(1.5, 3),
            "fAtk": Span(3, 4), "fDec": Span(5, 7), "fSus": Span(6, 9), "fRel": Span(5, 6.5), "aAtk": Span(6, 7.5),
            "aSus": Span(9, 10), "aRel": Span(5, 6.5)}, unison=0.05, vibe=0.7, delay=0.15, space=0.85),
    ],
    "Organ": [
        Family(("Drawbar", "Manual", "Bench", "Rotor", "Stop"), {
            "waveA": A_PULSE, "oscAPW": Span(4.8, 5.2), "waveB": Pick(B_PULSE, B_TRI), "oscBFreq": Pick(12, 19, 24), "oscBFine": Span(-2, 2), "mixA": Span(7, 9),
            "mixB": Span(5, 8), "cutoff": Span(6, 9), "reso": 0, "filtEnvAmt": Span(0, 1), "fSus": 10,
            "aDec": 5, "aSus": 10, "aRel": Span(1.5, 3.5), "detune": Span(0, 1), "velAmp": 0},
            unison=0.02, vibe=0.95, delay=0.1, space=0.45),
        Family(("Chapel", "Transept", "Pipe", "Loft", "Pedal"), {
            "oscAFreq": Pick(0, -12), "waveA": A_SAW_AND_PULSE, "oscBFreq": Pick(12, 7), "oscBFine": Span(-3, 3),
            "mixA": Span(7, 9), "mixB": Span(5, 8), "cutoff": Span(5, 7.5), "filtEnvAmt": Span(0, 1.5),
            "fSus": Span(8, 10), "aAtk": Span(3, 4.5), "aSus": 10, "aRel": Span(4, 5.5), "velAmp": 0},
            unison=0.02, vibe=0.5, delay=0.1, space=0.95),
    ],
    "Sequence": [
        Family(("Loop", "Run", "Cycle", "Pulse", "Shuttle"), {
            "waveA": Pick(A_SAW, A_PULSE), "oscAPW": Span(3, 5), "mixA": Span(8, 10),
            "mixB": Span(2, 6), "cutoff": Span(2.5, 4.5), "reso": Span(2, 5), "filtEnvAmt": Span(5, 8),
            "fDec": Span(2.5, 4), "fSus": 0, "aDec": Span(3.5, 5), "aSus": Span(0, 1), "aRel": Span(2.5, 3.5),
            "velFilter": Span(0.5, 2)}, unison=0.4, vibe=0.3, delay=0.95, space=0.35),
        Family(("Ladder", "Engine", "Motor", "Drive"), {
            "oscAFreq": -12, "oscBFreq": Pick(-12, 0), "mixA": Span(8, 10), "mixB": Span(3, 7),
            "cutoff": Span(2, 3.5), "reso": Span(3, 6), "filtEnvAmt": Span(5, 8), "fDec": Span(3, 4.5),
            "fSus": Span(0, 1), "aDec": Span(4, 5), "aSus": Span(0, 2), "aRel": Span(2.5, 3.5),
            "drive": Span(0, 3)}, unison=0.5, vibe=0.2, delay=0.8, space=0.3),
    ],
    "Synth": [
        Family(("Voice", "Patch", "Core"), {
            "waveB": Pick(B_SAW, B_SAW_AND_PULSE), "oscBFreq": Pick(0, 12, -12), "mixA": Span(7, 9), "mixB": Span(4, 8),
            "cutoff": Span(4, 6.5), "reso": Span(0.5, 2.5), "filtEnvAmt": Span(2.5, 5), "fDec": Span(4.5, 6),
            "fSus": Span(3, 6), "aAtk": Span(0, 1.5), "aDec": Span(5, 6), "aSus": Span(6, 9),
            "aRel": Span(4, 5.5)}, unison=0.15, vibe=0.6, delay=0.45, space=0.5),
        Family(("Stack", "Layer", "Array"), {
            "oscBFreq": Pick(7, 12, -12), "oscBFine": Span(-10, 10), "mixA": Span(8, 10), "mixB": Span(7, 10),
            "cutoff": Span(4, 6), "filtEnvAmt": Span(2, 4), "fDec": Span(5, 6.5), "fSus": Span(4, 7),
            "aAtk": Span(0, 2.5), "aSus": Span(8, 10), "aRel": Span(4.5, 6), "detune": Span(2, 4.5)},
            unison=0.4, vibe=0.7, delay=0.35, space=0.55),
        Family(("Circuit", "Cell", "Engine"), {
            "oscASync": Chance(0.5), "waveA": Pick(A_SAW, A_SAW_AND_PULSE), "oscBFreq": Pick(-12, 5, 7, 12),
            "oscBLo": Chance(0.3), "pmOscB": Span(1, 4), "pmToPWA": 1, "pmToFilter": Chance(0.4),
            "pmFiltEnv": Span(0, 3), "mixA": Span(7, 9), "mixB": Span(3, 6), "cutoff": Span(4, 6.5),
            "reso": Span(1, 3.5), "filtEnvAmt": Span(3, 5.5), "fDec": Span(4, 5.5), "fSus": Span(2, 5),
            "aSus": Span(6, 9), "aRel": Span(4, 5)}, unison=0.2, vibe=0.4, delay=0.55, space=0.45),
    ],
    "Texture": [
        Family(("Surface", "Texture", "Wash"), {
            "waveB": Pick(B_SAW, B_TRI), "oscBFreq": Pick(0, 7, 12), "mixA": Span(3, 6), "mixB": Span(2, 5),
            "mixNoise": Span(2, 6.744), "cutoff": Span(3, 6), "reso": Span(1, 4), "filtEnvAmt": Span(1, 4),
            "fAtk": Span(4, 7), "fDec": Span(6, 8), "fSus": Span(4, 7), "fRel": Span(7, 8.5),
            "aAtk": Span(4, 7), "aSus": Span(7, 10), "aRel": Span(7.5, 9.5)}, unison=0.4,
            vibe=0.4, delay=0.6, space=0.95),
        Family(("Veil", "Cloud", "Layer", "Bed", "Field"), {
            "oscBKbd": Chance(0.6), "oscBLo": Chance(0.2), "pmOscB": Span(0, 2), "pmToFilter": Chance(0.4),
            "oscBFreq": Pick(0, -12, 7), "oscBFine": Span(-12, 12), "mixA": Span(6, 9), "mixB": Span(6, 9),
            "mixNoise": Span(0, 2), "cutoff": Span(2, 4.5), "filtEnvAmt": Span(1, 3), "fAtk": Span(6, 9),
            "fDec": Span(7, 9), "fSus": Span(4, 7), "fRel": Span(7.5, 9), "aAtk": Span(5.5, 8),
            "aSus": Span(8, 10), "aRel": Span(8, 9.5), "detune": Span(2, 5)}, unison=0.4,
            vibe=0.6, delay=0.4, space=0.95),
    ],
}

# First words that shade a voice: darker, brighter, wider, softer.
DARK = {"Dark", "Deep", "Low", "Muted", "Smoke", "Dusty", "Midnight", "Under", "Sub", "Obsidian", "Onyx",
        "Basalt", "Slate", "Granite", "Dusk", "Nocturne", "Faded", "Worn", "Late", "Twilight", "Cinder", "Rust",
        "Blunt", "Heavy", "Iron", "Sediment", "Silt", "Ash", "Distant"}
BRIGHT = {"Bright", "Glass", "Silver", "Sunlit", "Chrome", "Neon", "Vivid", "Piercing", "Cutting", "Sharp", "Keen",
          "Clear", "High", "Spark", "Frost", "Frozen", "Crimson", "Scarlet", "Golden", "Ivory", "Thin", "Fine",
          "Quick", "Static", "Powder"}
WIDE = {"Wide", "Thick", "Broad", "Full", "Detuned", "Stacked", "Dense", "Endless", "Open", "Aurora", "Ether",
        "Floating", "Drifting", "Poly"}
SOFT = {"Soft", "Velvet", "Tender", "Mellow", "Warm", "Silken", "Hushed", "Honey", "Quiet", "Silent", "Faint",
        "Pale", "Hazy", "Vapour", "Still", "Slow"}


def shade(voice, first_word):
    if first_word in DARK:
        voice["cutoff"] -= 0.8
        voice["toneHigh"] -= 2
    if first_word in BRIGHT:
        voice["cutoff"] += 0.8
        voice["toneHigh"] += 2
    if first_word in WIDE:
        voice["detune"] += 1.2
        voice["mixB"] = max(voice["mixB"], 6)
    if first_word in SOFT:
        voice["cutoff"] -= 0.5
        voice["aAtk"] += 0.6
        voice["velAmp"] += 0.8


# Range extremes that need a fitting sound, placed on entries that are never offered.
RANGE_EXTREMES = {
    "Sub Transistor": {"oscAFreq": -24},
    "Sunlit Chime": {"oscAFreq": 36},
    "Deep Pylon": {"oscBFreq": -24},
    "Ivory Bell": {"oscBFreq": 28},
    "Drifting Drift": {"oscBFine": -22},
    "Thick Trench": {"oscBFine": 17.6},
    "Static Texture": {"mixNoise": 6.744},
    "Granite Ladder": {"reso": 7.04},
    "Lone Voice": {"glide": 8.76},
    "Detuned Layer": {"detune": 5.755},
    "Dense Drive": {"drive": 9.96},
    "Piercing Wire": {"volume": -23.3},
    "Faint Ensemble": {"volume": 6},
    "Thin Point": {"toneLow": -12},
    "Heavy Bedrock": {"toneLow": 12},
    "Muted Keybed": {"toneHigh": -12},
    "Glass Edge": {"toneHigh": 12},
}


# Played-module settings in knob positions (Mix 0 to 10). Chorus rate 0.1 to 5 Hz exponentially,
# depth in ms, delay 0.6 to 20 ms; delay time 0.02 to 2 s exponentially, or a tempo division
# (0 "1/16" to 8 "1/1") when synced; room size, damping and pre-delay (0.2 s at 10).
def chorus(rate, depth, mix, delay=2.3, feedback=0, stereo=1, triangle=0, voices=1):
    return {"A": rate, "B": depth, "C": delay, "D": feedback, "S1": stereo, "S2": triangle, "Sel": voices - 1,
            "Mix": mix}


def echo(feedback, mix, time=5, division=None, tone=5, pingpong=0):
    synced = division is not None
    return {"A": time, "B": feedback, "C": tone, "S1": int(synced), "S2": pingpong,
            "Sel": division if synced else 0, "Mix": mix}


def room(size, mix, damping=5, predelay=1):
    return {"A": size, "B": damping, "C": predelay, "Mix": mix}


# The offered presets, voiced by hand over their family's draw: every key named here replaces the
# drawn value and "modules" names exactly the modules that play. Levels are balanced to about -21 dB
# RMS over each category's phrase, as bench/BankReport measures them. A program change starts the new
# program at the old one's volume and ramps from there, so neighbours that start at once (keys, basses,
# leads, organs, sequences, most synths) share one volume and are balanced with the mixer instead.
OFFERED_VOICINGS = {
    # Keys: struck, decaying, velocity opens the filter.
    "Mellow Lattice": {  # a soft mallet: triangle body, a square an octave up for the strike
        "oscAFreq": 12, "waveA": A_PULSE, "oscAPW": 5, "oscBFreq": 0, "oscBFine": 0, "waveB": B_TRI, "pmOscB": 0,
        "pmToFreqA": 0, "mixA": 4.11, "mixB": 8.92, "cutoff": 4.2, "reso": 0.5, "filtEnvAmt": 3.5, "filtKbd": 2,
        "filtRev": 1, "velFilter": 2, "velAmp": 3, "fAtk": 0, "fDec": 4.2, "fSus": 0.5, "fRel": 4.5, "aAtk": 0,
        "aDec": 6.6, "aSus": 0, "aRel": 5.6, "drift": 1, "voices": 6, "unison": 0, "volume": 2,
        "modules": {"mVibe": chorus(5.5, 3, 3.5), "mSpace": room(6, 2.5)}},
    "Hazel Console": {  # an upright piano: two beating saws, a bright strike that mellows
        "oscAFreq": 0, "waveA": A_SAW, "oscBFreq": 0, "oscBFine": 6, "waveB": B_PULSE, "oscBPW": 3, "mixA": 3.63,
        "mixB": 2.59, "cutoff": 3.6, "reso": 0, "filtEnvAmt": 4.5, "filtKbd": 2, "filtRev": 1, "velFilter": 3,
        "velAmp": 3.5, "fAtk": 0, "fDec": 5.2, "fSus": 1.5, "fRel": 4.5, "aAtk": 0, "aDec": 6.9, "aSus": 0,
        "aRel": 4.6, "drift": 1.2, "voices": 7, "unison": 0, "volume": 2,
        "modules": {"mSpace": room(5.5, 2.2, damping=5.5, predelay=0.5)}},
    "Mellow Chorus": {  # an electric piano through a slow stereo chorus
        "oscAFreq": 12, "waveA": A_PULSE, "oscAPW": 5, "oscBFreq": 0, "oscBFine": 0, "waveB": B_TRI, "mixA": 2.58,
        "mixB": 7.41, "cutoff": 3.2, "reso": 0.5, "filtEnvAmt": 2.5, "filtKbd": 2, "filtRev": 1, "velFilter": 1.5,
        "velAmp": 3.5, "fAtk": 0, "fDec": 4.3, "fSus": 1.5, "fRel": 4, "aAtk": 0, "aDec": 7.2, "aSus": 1, "aRel": 5.2,
        "voices": 6, "unison": 0, "volume": 2,
        "modules": {"mVibe": chorus(4.5, 4, 5, voices=2), "mDelay": echo(3, 1.8, time=6.3, tone=4),
                    "mSpace": room(5, 2)}},
    "Ivory Console": {  # a bright grand: two saws an octave apart, a wide room
        "oscAFreq": 0, "waveA": A_SAW, "oscBFreq": 12, "oscBFine": 3, "waveB": B_SAW, "mixA": 3.66, "mixB": 1.37,
        "cutoff": 4.3, "reso": 0, "filtEnvAmt": 5, "filtKbd": 2, "filtRev": 1, "velFilter": 3.6, "velAmp": 3,
        "fAtk": 0, "fDec": 5.5, "fSus": 2, "fRel": 4.5, "aAtk": 0, "aDec": 7.1, "aSus": 0, "aRel": 4.8, "toneHigh": 2,
        "voices": 7, "unison": 0, "volume": 2, "modules": {"mSpace": room(6.5, 2.8, damping=3.5)}},
    "Rosewood Bell": {  # a warm bell: triangle B three times faster bends A's pitch
        "oscAFreq": 0, "waveA": A_PULSE, "oscAPW": 5, "oscBFreq": 19, "oscBFine": 0, "waveB": B_TRI, "pmOscB": 2,
        "pmFiltEnv": 0, "pmToFreqA": 1, "pmToPWA": 0, "pmToFilter": 0, "mixA": 3.45, "mixB": 0.64, "cutoff": 5.5,
        "reso": 0, "filtEnvAmt": 2.5, "filtKbd": 2, "filtRev": 1, "velFilter": 1.5, "velAmp": 3, "fAtk": 0, "fDec": 5,
        "fSus": 2, "fRel": 5, "aAtk": 0, "aDec": 6.8, "aSus": 0, "aRel": 6, "voices": 7, "unison": 0, "volume": 2,
        "modules": {"mDelay": echo(3.5, 2, time=6.5, pingpong=1), "mSpace": room(7.5, 3.2, damping=4, predelay=1.5)}},
    "Honey Damper": {  # a felt piano: dark, soft hammers, a damped room
        "oscAFreq": 0, "waveA": A_SAW, "oscBFreq": 12, "oscBFine": 2, "waveB": B_TRI, "mixA": 5.37, "mixB": 2.3,
        "cutoff": 3, "reso": 0, "filtEnvAmt": 4, "filtKbd": 2, "filtRev": 1, "velFilter": 3.6, "velAmp": 3.5,
        "fAtk": 0, "fDec": 5.3, "fSus": 0.8, "fRel": 4.5, "aAtk": 0, "aDec": 6.7, "aSus": 0.3, "aRel": 5,
        "toneHigh": -2, "voices": 7, "unison": 0, "volume": 2,
        "modules": {"mSpace": room(4.5, 2.5, damping=7, predelay=0.5)}},
    "Autumn Suitcase": {  # the classic electric piano: a triangle tine, a square that barks when struck hard
        "oscAFreq": 0, "waveA": A_PULSE, "oscAPW": 5, "oscBFreq": 0, "oscBFine": 0, "waveB": B_TRI, "mixA": 3.25,
        "mixB": 7, "cutoff": 3.8, "reso": 2, "filtEnvAmt": 5, "filtKbd": 2, "filtRev": 1, "velFilter": 3.6,
        "velAmp": 3, "fAtk": 0, "fDec": 4.2, "fSus": 1, "fRel": 4, "aAtk": 0, "aDec": 7, "aSus": 1.2, "aRel": 5,
        "drive": 1.5, "voices": 6, "unison": 0, "volume": 2,
        "modules": {"mVibe": chorus(6.2, 3.5, 4.5), "mSpace": room(4, 1.8)}},
    "Sunlit Vibrato": {  # a bright electric piano with a quick chorus vibrato and a dotted echo
        "oscAFreq": 0, "waveA": A_PULSE, "oscAPW": 3.5, "oscBFreq": 12, "oscBFine": 0, "waveB": B_TRI, "mixA": 3.86,
        "mixB": 4.64, "cutoff": 4.6, "reso": 0.5, "filtEnvAmt": 3.5, "filtKbd": 2, "filtRev": 1, "velFilter": 2.5,
        "velAmp": 3, "fAtk": 0, "fDec": 4.5, "fSus": 2.5, "fRel": 4, "aAtk": 0, "aDec": 6.6, "aSus": 1.5, "aRel": 5.2,
        "toneHigh": 2, "voices": 6, "unison": 0, "volume": 2,
        "modules": {"mVibe": chorus(7.3, 4.5, 8, stereo=0), "mDelay": echo(3, 2, division=3)}},

    # Bass: low, at once, short where they are plucked.
    "Obsidian Core": {  # a round poly bass: pulse and saw an octave down
        "oscAFreq": -12, "waveA": A_PULSE, "oscAPW": 3.5, "oscBFreq": -12, "oscBFine": -5, "waveB": B_SAW,
        "mixA": 5.86, "mixB": 4.4, "cutoff": 3.3, "reso": 1.5, "filtEnvAmt": 3.5, "filtKbd": 2, "filtRev": 1,
        "velFilter": 1.5, "velAmp": 1, "fAtk": 0, "fDec": 5, "fSus": 3, "fRel": 4, "aAtk": 0, "aDec": 5, "aSus": 9.5,
        "aRel": 3.8, "drive": 1.5, "voices": 3, "glideMode": 0, "glide": 0, "unison": 0, "volume": 2,
        "modules": {"mVibe": chorus(4, 2, 2.5)}},
    "Heavy Rumble": {  # a growling mono sub: saw over a square an octave down, driven
        "oscAFreq": 0, "waveA": A_SAW, "oscBFreq": -12, "oscBFine": 0, "waveB": B_PULSE, "oscBPW": 5, "mixA": 4.22,
        "mixB": 4.81, "cutoff": 3.4, "reso": 1, "filtEnvAmt": 3, "filtKbd": 2, "filtRev": 1, "velFilter": 1,
        "velAmp": 1, "fAtk": 0, "fDec": 4.6, "fSus": 3, "fRel": 4, "aAtk": 0, "aDec": 5, "aSus": 10, "aRel": 3.8,
        "drive": 4, "voices": 0, "glideMode": 0, "glide": 0, "unison": 0, "volume": 2, "modules": {}},
    "Rooted Ballast": {  # a warm unison bass with a light chorus
        "oscAFreq": -12, "waveA": A_PULSE, "oscAPW": 4.2, "oscBFreq": -12, "oscBFine": 3, "waveB": B_TRI,
        "mixA": 5.66, "mixB": 4.25, "cutoff": 4, "reso": 0.8, "filtEnvAmt": 2.5, "filtKbd": 2, "filtRev": 1,
        "velFilter": 1, "velAmp": 1, "fAtk": 0, "fDec": 5.2, "fSus": 4, "fRel": 4, "aAtk": 0, "aDec": 5, "aSus": 9.5,
        "aRel": 3.8, "detune": 1.8, "voices": 2, "glideMode": 0, "glide": 0, "unison": 1, "volume": 2,
        "modules": {"mVibe": chorus(4, 2, 3), "mSpace": room(2.5, 1.2)}},
    "Blunt Rumble": {  # a dull round legato bass: mostly triangle, no edge
        "oscAFreq": -12, "waveA": A_PULSE, "oscAPW": 5, "oscBFreq": -12, "oscBFine": 0, "waveB": B_TRI, "mixA": 3.18,
        "mixB": 7.15, "cutoff": 3.6, "reso": 0, "filtEnvAmt": 1.5, "filtKbd": 2, "filtRev": 1, "velFilter": 0,
        "velAmp": 1, "fAtk": 0, "fDec": 4, "fSus": 5, "fRel": 4, "aAtk": 1.5, "aDec": 5, "aSus": 10, "aRel": 3.8,
        "voices": 0, "glideMode": 2, "glide": 1.5, "unison": 0, "volume": 2, "modules": {}},
    "Slate Rail": {  # a plucked bass: resonant saws snapped shut
        "oscAFreq": 0, "waveA": A_SAW, "oscBFreq": -12, "oscBFine": 7, "waveB": B_SAW, "mixA": 9.55, "mixB": 9.55,
        "cutoff": 3.2, "reso": 3.5, "filtEnvAmt": 6, "filtKbd": 2, "filtRev": 1, "velFilter": 2.5, "velAmp": 1.5,
        "fAtk": 0, "fDec": 3.6, "fSus": 0.8, "fRel": 3.5, "aAtk": 0, "aDec": 5.6, "aSus": 3, "aRel": 3.4, "voices": 3,
        "glideMode": 0, "glide": 0, "unison": 0, "volume": 2, "modules": {"mSpace": room(2, 1.2)}},
    "Dark Coil": {  # a squelching acid line: one saw, high resonance, legato slides
        "oscAFreq": -12, "waveA": A_SAW, "oscBFreq": -12, "oscBFine": 0, "waveB": B_SAW, "mixA": 6.44, "mixB": 0.71,
        "cutoff": 2.2, "reso": 5.2, "filtEnvAmt": 6.5, "filtKbd": 2, "filtRev": 0, "velFilter": 2, "velAmp": 1,
        "fAtk": 0, "fDec": 4.6, "fSus": 1, "fRel": 4, "aAtk": 0, "aDec": 5, "aSus": 9, "aRel": 3.6, "drive": 2.5,
        "voices": 0, "glideMode": 2, "glide": 2.2, "unison": 0, "volume": 2,
        "modules": {"mDelay": echo(2.5, 1.5, division=3, tone=4)}},
    "Heavy Anchor": {  # a driven growl: saw and a narrow pulse an octave down
        "oscAFreq": -12, "waveA": A_SAW, "oscAPW": 5, "oscBFreq": -12, "oscBFine": 0, "waveB": B_PULSE, "oscBPW": 3,
        "mixA": 3.25, "mixB": 4.35, "cutoff": 3.8, "reso": 1.5, "filtEnvAmt": 4, "filtKbd": 2, "filtRev": 1,
        "velFilter": 0, "velAmp": 1, "fAtk": 0, "fDec": 5, "fSus": 2, "fRel": 4, "aAtk": 0, "aDec": 5, "aSus": 10,
        "aRel": 4, "drive": 6, "toneLow": 3, "voices": 0, "glideMode": 0, "glide": 0, "unison": 0, "volume": 2,
        "modules": {}},
    "Low Weight": {  # a punchy sub pluck: triangle below, a thin pulse on top for the knock
        "oscAFreq": 0, "waveA": A_PULSE, "oscAPW": 3, "oscBFreq": -12, "oscBFine": 0, "waveB": B_TRI, "mixA": 4.39,
        "mixB": 8.71, "cutoff": 3.4, "reso": 0.5, "filtEnvAmt": 4.5, "filtKbd": 2, "filtRev": 1, "velFilter": 1.5,
        "velAmp": 1.5, "fAtk": 0, "fDec": 3.8, "fSus": 1, "fRel": 4, "aAtk": 0, "aDec": 5.4, "aSus": 5, "aRel": 3.6,
        "drive": 1, "voices": 0, "glideMode": 0, "glide": 0, "unison": 0, "volume": 2, "modules": {}},

    # Lead: one voice that sings over the rest.
    "Arc Arrow": {  # a sync lead whose filter envelope sweeps the synced oscillator
        "oscAFreq": 12, "waveA": A_SAW, "oscASync": 1, "oscBFreq": 0, "oscBFine": 0, "waveB": B_SAW, "pmOscB": 0,
        "pmFiltEnv": 4, "pmToFreqA": 1, "pmToPWA": 0, "pmToFilter": 0, "mixA": 7.66, "mixB": 1.7, "cutoff": 6.5,
        "reso": 1, "filtEnvAmt": 2.5, "filtKbd": 2, "filtRev": 1, "velFilter": 0, "velAmp": 0.5, "fAtk": 0,
        "fDec": 4.8, "fSus": 3, "fRel": 4, "aAtk": 2, "aDec": 5, "aSus": 9.5, "aRel": 4.2, "drive": 1.5,
        "toneLow": -6, "voices": 0, "glideMode": 2, "glide": 1.8, "unison": 0, "volume": 2,
        "modules": {"mDelay": echo(3.5, 2.5, time=6.5, pingpong=1), "mSpace": room(5, 1.5)}},
    "Solo Point": {  # a narrow pulse lead with a little glide and a dotted echo
        "oscAFreq": 0, "waveA": A_PULSE, "oscAPW": 2.2, "oscASync": 0, "oscBFreq": 0, "oscBFine": 6, "waveB": B_PULSE,
        "oscBPW": 2.5, "mixA": 7.64, "mixB": 4.77, "cutoff": 6.2, "reso": 1.5, "filtEnvAmt": 2, "filtKbd": 2,
        "filtRev": 1, "velFilter": 0, "velAmp": 0.5, "fAtk": 0, "fDec": 4.5, "fSus": 5, "fRel": 4, "aAtk": 2,
        "aDec": 5, "aSus": 9.5, "aRel": 4.2, "toneLow": -6, "voices": 0, "glideMode": 1, "glide": 1.2, "unison": 0,
        "volume": 2, "modules": {"mDelay": echo(3.5, 2.5, division=3, tone=4.5)}},
    "Lone Arrow": {  # a softer sync lead that swells into its sweep, in a large room
        "oscAFreq": 7, "waveA": A_SAW, "oscASync": 1, "oscBFreq": 0, "oscBFine": 0, "waveB": B_TRI, "pmOscB": 0,
        "pmFiltEnv": 3, "pmToFreqA": 1, "pmToPWA": 0, "pmToFilter": 0, "mixA": 6.52, "mixB": 2.19, "cutoff": 6,
        "reso": 1, "filtEnvAmt": 3, "filtKbd": 2, "filtRev": 1, "velFilter": 0, "velAmp": 0.5, "fAtk": 5, "fDec": 5.5,
        "fSus": 4, "fRel": 4.5, "aAtk": 3, "aDec": 5, "aSus": 9.5, "aRel": 4.5, "toneLow": -6, "voices": 0,
        "glideMode": 2, "glide": 2.5, "unison": 0, "volume": 2, "modules": {"mSpace": room(7, 3)}},
    "Chrome Wire": {  # a metallic lead: a triangle a fifth up bends the pulse's pitch
        "oscAFreq": 0, "waveA": A_PULSE, "oscAPW": 4, "oscASync": 0, "oscBFreq": 7, "oscBFine": 0, "waveB": B_TRI,
        "pmOscB": 1.5, "pmFiltEnv": 0, "pmToFreqA": 1, "pmToPWA": 0, "pmToFilter": 0, "mixA": 9.02, "mixB": 2.24,
        "cutoff": 7, "reso": 2, "filtEnvAmt": 2, "filtKbd": 2, "filtRev": 1, "velFilter": 0, "velAmp": 0.5, "fAtk": 0,
        "fDec": 4, "fSus": 5, "fRel": 4, "aAtk": 2, "aDec": 5, "aSus": 9.5, "aRel": 4.2, "toneLow": -6, "toneHigh": 3,
        "voices": 2, "glideMode": 0, "glide": 0, "unison": 0, "volume": 2,
        "modules": {"mVibe": chorus(3, 2.5, 3), "mDelay": echo(3, 2, time=5.5)}},
    "Spark Banner": {  # a wide unison lead of saws an octave apart
        "oscAFreq": 0, "waveA": A_SAW, "oscASync": 0, "oscBFreq": 12, "oscBFine": 7, "waveB": B_SAW, "mixA": 2.88,
        "mixB": 1.92, "cutoff": 6.2, "reso": 0.5, "filtEnvAmt": 3, "filtKbd": 2, "filtRev": 1, "velFilter": 0,
        "velAmp": 0.5, "fAtk": 0, "fDec": 5, "fSus": 5, "fRel": 4.5, "aAtk": 2, "aDec": 5, "aSus": 10, "aRel": 4.5,
        "toneLow": -4, "detune": 3.5, "voices": 0, "glideMode": 1, "glide": 0.8, "unison": 1, "volume": 2,
        "modules": {"mDelay": echo(3.5, 2.5, time=6.3, pingpong=1), "mSpace": room(6, 2)}},
    "Blade Voice": {  # a vocal lead: a resonant peak, brightening after the attack
        "oscAFreq": 0, "waveA": A_SAW, "oscASync": 0, "oscBFreq": 0, "oscBFine": 5, "waveB": B_PULSE, "oscBPW": 3,
        "mixA": 9.23, "mixB": 8.89, "cutoff": 4.4, "reso": 3, "filtEnvAmt": 3.5, "filtKbd": 2, "filtRev": 1,
        "velFilter": 0, "velAmp": 0.5, "fAtk": 5.5, "fDec": 6, "fSus": 5, "fRel": 4.5, "aAtk": 4, "aDec": 5,
        "aSus": 9.5, "aRel": 4.6, "toneLow": -4, "drift": 2.5, "voices": 0, "glideMode": 2, "glide": 2.5, "unison": 0,
        "volume": 2, "modules": {"mVibe": chorus(5.5, 3, 3), "mSpace": room(6, 2.2)}},
    "Bright Call": {  # a brassy poly lead
        "oscAFreq": 0, "waveA": A_SAW, "oscASync": 0, "oscBFreq": 0, "oscBFine": 8, "waveB": B_SAW, "mixA": 4.56,
        "mixB": 4.06, "cutoff": 4.8, "reso": 0.5, "filtEnvAmt": 5.5, "filtKbd": 2, "filtRev": 1, "velFilter": 2,
        "velAmp": 1, "fAtk": 4.5, "fDec": 5, "fSus": 5.5, "fRel": 4.5, "aAtk": 2.5, "aDec": 5, "aSus": 9.5,
        "aRel": 4.4, "toneLow": -4, "voices": 2, "glideMode": 0, "glide": 0, "unison": 0, "volume": 2,
        "modules": {"mDelay": echo(3, 2, division=4), "mSpace": room(5, 2)}},
    "Silver Wire": {  # a clean square lead over a triangle an octave down
        "oscAFreq": 0, "waveA": A_PULSE, "oscAPW": 5, "oscASync": 0, "oscBFreq": -12, "oscBFine": 0, "waveB": B_TRI,
        "mixA": 5.28, "mixB": 3.3, "cutoff": 6.8, "reso": 0.5, "filtEnvAmt": 1.5, "filtKbd": 2, "filtRev": 1,
        "velFilter": 0, "velAmp": 0.5, "fAtk": 0, "fDec": 4.5, "fSus": 6, "fRel": 4, "aAtk": 2, "aDec": 5, "aSus": 10,
        "aRel": 4, "toneLow": -4, "toneHigh": 2, "voices": 0, "glideMode": 1, "glide": 1, "unison": 0, "volume": 2,
        "modules": {"mDelay": echo(4, 2.5, time=5.8, tone=6)}},

    # Pad: slow to come, slow to go.
    "Ether Expanse": {  # airy detuned saws opening slowly in a large space
        "oscAFreq": 0, "waveA": A_SAW, "oscBFreq": 0, "oscBFine": 12, "waveB": B_SAW, "mixA": 7.57, "mixB": 7.57,
        "cutoff": 3.4, "reso": 1, "filtEnvAmt": 2.5, "filtKbd": 2, "fAtk": 7.5, "fDec": 7, "fSus": 5, "fRel": 7,
        "aAtk": 7.5, "aDec": 5, "aSus": 10, "aRel": 7.2, "drift": 3.5, "voices": 6, "unison": 0, "volume": -11.1,
        "modules": {"mVibe": chorus(3.5, 4, 4.5, voices=3), "mSpace": room(8.5, 4, damping=4, predelay=2)}},
    "Amber Halo": {  # a warm pulse pad over a saw an octave down
        "oscAFreq": 0, "waveA": A_PULSE, "oscAPW": 3.5, "oscBFreq": -12, "oscBFine": -8, "waveB": B_SAW, "mixA": 8.47,
        "mixB": 7.41, "cutoff": 2.8, "reso": 0.5, "filtEnvAmt": 3, "filtKbd": 2, "fAtk": 6.8, "fDec": 7, "fSus": 5,
        "fRel": 7, "aAtk": 7, "aDec": 5, "aSus": 10, "aRel": 7.4, "voices": 6, "unison": 0, "volume": -10.9,
        "modules": {"mVibe": chorus(4.5, 3.5, 4), "mSpace": room(8, 3.5)}},
    "Drifting Expanse": {  # a fifth-stacked pad that wanders in pitch, with a slow ping-pong echo
        "oscAFreq": 0, "waveA": A_SAW, "oscBFreq": 7, "oscBFine": 0, "waveB": B_TRI, "mixA": 10, "mixB": 8.28,
        "cutoff": 3.2, "reso": 1, "filtEnvAmt": 3, "filtKbd": 2, "fAtk": 8, "fDec": 8, "fSus": 4, "fRel": 7.5,
        "aAtk": 7.8, "aDec": 5, "aSus": 10, "aRel": 7.6, "drift": 5.5, "voices": 6, "unison": 0, "volume": -10.3,
        "modules": {"mDelay": echo(4.5, 2.5, time=7.2, tone=3.5, pingpong=1), "mSpace": room(8.5, 3.5)}},
    "Wide Swell": {  # a unison pad that swells in over most of a second
        "oscAFreq": 0, "waveA": A_SAW, "oscBFreq": -12, "oscBFine": 0, "waveB": B_SAW, "mixA": 3.97, "mixB": 2.65,
        "cutoff": 2.8, "reso": 0.5, "filtEnvAmt": 4, "filtKbd": 2, "fAtk": 8.3, "fDec": 8, "fSus": 7, "fRel": 7.5,
        "aAtk": 8.2, "aDec": 5, "aSus": 10, "aRel": 7.4, "detune": 3.2, "voices": 3, "unison": 1, "volume": -12.6,
        "modules": {"mSpace": room(9, 4)}},
    "Endless Wash": {  # saws, an octave triangle and noise washing through echo and a long room
        "oscAFreq": 0, "waveA": A_SAW, "oscBFreq": 12, "oscBFine": 0, "waveB": B_TRI, "mixA": 9.44, "mixB": 8.09,
        "mixNoise": 3.37, "cutoff": 3, "reso": 2, "filtEnvAmt": 3, "filtKbd": 2, "fAtk": 7.5, "fDec": 8.5, "fSus": 4,
        "fRel": 8, "aAtk": 7.6, "aDec": 5, "aSus": 10, "aRel": 8.2, "voices": 6, "unison": 0, "volume": -10.7,
        "modules": {"mDelay": echo(5, 3, time=7.5, tone=3, pingpong=1), "mSpace": room(9.5, 4.5, damping=6)}},
    "Floating Drift": {  # a hollow square and triangle pad, drifting, deep in chorus
        "oscAFreq": 0, "waveA": A_PULSE, "oscAPW": 5, "oscBFreq": 0, "oscBFine": -10, "waveB": B_TRI, "mixA": 7.33,
        "mixB": 9.42, "cutoff": 3.6, "reso": 0.5, "filtEnvAmt": 2, "filtKbd": 2, "fAtk": 6, "fDec": 7, "fSus": 6,
        "fRel": 7, "aAtk": 7.2, "aDec": 5, "aSus": 10, "aRel": 7.6, "drift": 6, "voices": 6, "unison": 0,
        "volume": -10.9, "modules": {"mVibe": chorus(2.5, 4.5, 5), "mSpace": room(8, 4)}},
    "Dusk Aura": {  # a dark pulse pad, its width swept by a slow oscillator B
        "oscAFreq": 0, "waveA": A_PULSE, "oscAPW": 4, "oscBFreq": 0, "oscBFine": 0, "waveB": B_SAW, "oscBLo": 1,
        "oscBKbd": 1, "pmOscB": 6, "pmFiltEnv": 0, "pmToFreqA": 0, "pmToPWA": 1, "pmToFilter": 0, "mixA": 8.92,
        "mixB": 0, "cutoff": 2.6, "reso": 0.5, "filtEnvAmt": 3, "filtKbd": 2, "fAtk": 7, "fDec": 7.5, "fSus": 5,
        "fRel": 7.5, "aAtk": 7.2, "aDec": 5, "aSus": 10, "aRel": 7.8, "voices": 6, "unison": 0, "volume": -9,
        "modules": {"mVibe": chorus(3, 3, 3.5), "mSpace": room(8.5, 3.5)}},

    # Brass: the filter swells open after the note starts.
    "Copper Call": {  # a brass pair of saws
        "oscAFreq": 0, "waveA": A_SAW, "oscBFreq": 0, "oscBFine": 8, "waveB": B_SAW, "mixA": 8.9, "mixB": 7.91,
        "cutoff": 2.4, "reso": 0.5, "filtEnvAmt": 6.5, "filtKbd": 2, "filtRev": 1, "velFilter": 2.5, "velAmp": 1,
        "fAtk": 5.2, "fDec": 5.5, "fSus": 5, "fRel": 5, "aAtk": 3.5, "aDec": 5, "aSus": 9.5, "aRel": 4.8, "voices": 5,
        "glideMode": 0, "glide": 0, "unison": 0, "volume": -9,
        "modules": {"mVibe": chorus(4, 1.5, 2), "mSpace": room(6, 2.5)}},
    "Warm Blare": {  # a driven blare that swells a little later
        "oscAFreq": 0, "waveA": A_SAW, "oscBFreq": 0, "oscBFine": -7, "waveB": B_PULSE, "oscBPW": 4, "mixA": 8.29,
        "mixB": 6.46, "cutoff": 2.2, "reso": 0.5, "filtEnvAmt": 7, "filtKbd": 2, "filtRev": 1, "velFilter": 3,
        "velAmp": 1, "fAtk": 5.8, "fDec": 5.8, "fSus": 5.5, "fRel": 5, "aAtk": 4, "aDec": 5, "aSus": 9.5, "aRel": 5,
        "drive": 2.5, "voices": 5, "glideMode": 0, "glide": 0, "unison": 0, "volume": -9,
        "modules": {"mDelay": echo(2.5, 1.5, time=6, tone=4), "mSpace": room(6.5, 2.5)}},
    "Warm Bell": {  # a mellow horn: dark, a slow swell, an octave triangle for the bell
        "oscAFreq": 0, "waveA": A_SAW, "oscBFreq": 12, "oscBFine": 0, "waveB": B_TRI, "mixA": 6.23, "mixB": 2.77,
        "cutoff": 1.8, "reso": 0, "filtEnvAmt": 6, "filtKbd": 2, "filtRev": 1, "velFilter": 2, "velAmp": 1,
        "fAtk": 6.3, "fDec": 6.2, "fSus": 6, "fRel": 5, "aAtk": 5, "aDec": 5, "aSus": 10, "aRel": 5.5, "voices": 5,
        "glideMode": 0, "glide": 0, "unison": 0, "volume": -9,
        "modules": {"mVibe": chorus(4, 2, 2.5), "mSpace": room(7.5, 3.2)}},
    "Stately Flare": {  # a slow brass swell for held chords
        "oscAFreq": 0, "waveA": A_SAW, "oscBFreq": 0, "oscBFine": 10, "waveB": B_SAW, "mixA": 8.9, "mixB": 7.91,
        "cutoff": 2, "reso": 0.5, "filtEnvAmt": 7, "filtKbd": 2, "filtRev": 1, "velFilter": 1.5, "velAmp": 1,
        "fAtk": 7, "fDec": 7, "fSus": 6, "fRel": 5.5, "aAtk": 6, "aDec": 5, "aSus": 10, "aRel": 6, "voices": 6,
        "glideMode": 0, "glide": 0, "unison": 0, "volume": -9,
        "modules": {"mVibe": chorus(3.5, 3, 3.5), "mSpace": room(8, 3.5)}},
    "Copper Fanfare": {  # a bright fanfare: saws an octave apart, quick to open
        "oscAFreq": 0, "waveA": A_SAW, "oscBFreq": 12, "oscBFine": 5, "waveB": B_SAW, "mixA": 10, "mixB": 6.36,
        "cutoff": 3, "reso": 0.5, "filtEnvAmt": 6, "filtKbd": 2, "filtRev": 1, "velFilter": 3, "velAmp": 1,
        "fAtk": 4.5, "fDec": 5.2, "fSus": 5, "fRel": 4.5, "aAtk": 3, "aDec": 5, "aSus": 9, "aRel": 4.8, "voices": 5,
        "glideMode": 0, "glide": 0, "unison": 0, "volume": -9,
        "modules": {"mDelay": echo(2.5, 1.5, division=3), "mSpace": room(5.5, 2.2)}},
    "Noble Section": {  # a unison section of saws
        "oscAFreq": 0, "waveA": A_SAW, "oscBFreq": 0, "oscBFine": 8, "waveB": B_SAW, "mixA": 4.77, "mixB": 3.72,
        "cutoff": 2.5, "reso": 0.5, "filtEnvAmt": 6, "filtKbd": 2, "filtRev": 1, "velFilter": 2, "velAmp": 1,
        "fAtk": 5.5, "fDec": 5.8, "fSus": 5.5, "fRel": 5, "aAtk": 4, "aDec": 5, "aSus": 10, "aRel": 5.2,
        "detune": 2.2, "voices": 3, "glideMode": 0, "glide": 0, "unison": 1, "volume": -9,
        "modules": {"mVibe": chorus(3.5, 2.5, 3), "mSpace": room(7, 3)}},
    "Proud Section": {  # a reedier section: pulse and saw, a touch of drive
        "oscAFreq": 0, "waveA": A_PULSE, "oscAPW": 3, "oscBFreq": 0, "oscBFine": 7, "waveB": B_SAW, "mixA": 9.75,
        "mixB": 7.59, "cutoff": 2.8, "reso": 1.5, "filtEnvAmt": 5.5, "filtKbd": 2, "filtRev": 1, "velFilter": 2,
        "velAmp": 1, "fAtk": 5, "fDec": 5.5, "fSus": 6, "fRel": 5, "aAtk": 3.5, "aDec": 5, "aSus": 9.5, "aRel": 5,
        "drive": 1.5, "voices": 5, "glideMode": 0, "glide": 0, "unison": 0, "volume": -9,
        "modules": {"mSpace": room(6.5, 2.8)}},
    "Bright Bell": {  # a bright trumpet-like brass
        "oscAFreq": 0, "waveA": A_SAW, "oscBFreq": 12, "oscBFine": 4, "waveB": B_SAW, "mixA": 10, "mixB": 5.27,
        "cutoff": 3.6, "reso": 0.5, "filtEnvAmt": 6, "filtKbd": 2, "filtRev": 1, "velFilter": 3.6, "velAmp": 1,
        "fAtk": 4.8, "fDec": 5, "fSus": 6, "fRel": 4.5, "aAtk": 3, "aDec": 5, "aSus": 9.5, "aRel": 4.6, "toneHigh": 3,
        "voices": 5, "glideMode": 0, "glide": 0, "unison": 0, "volume": -9,
        "modules": {"mDelay": echo(2.5, 1.6, time=6.2, tone=6), "mSpace": room(6, 2.4)}},

    # Strings: bowed in, an ensemble chorus, a hall-like room.
    "Wide Bow": {  # two saws well apart in tune through a three-voice chorus
        "oscAFreq": 0, "waveA": A_SAW, "oscBFreq": 0, "oscBFine": 14, "waveB": B_SAW, "mixA": 6.37, "mixB": 6.37,
        "cutoff": 4.2, "reso": 0, "filtEnvAmt": 1.5, "filtKbd": 2, "fAtk": 6.5, "fDec": 7, "fSus": 7, "fRel": 6.5,
        "aAtk": 7.2, "aDec": 5, "aSus": 10, "aRel": 6.6, "voices": 6, "unison": 0, "volume": -10.7,
        "modules": {"mVibe": chorus(4.2, 4.5, 5, voices=3), "mSpace": room(8, 3.5)}},
    "Amber Ensemble": {  # one pulse, its width swept by a slow oscillator B, through an ensemble chorus
        "oscAFreq": 0, "waveA": A_PULSE, "oscAPW": 3.5, "oscBFreq": 0, "oscBFine": 0, "waveB": B_SAW, "oscBLo": 1,
        "oscBKbd": 1, "pmOscB": 5, "pmFiltEnv": 0, "pmToFreqA": 0, "pmToPWA": 1, "pmToFilter": 0, "mixA": 9.53,
        "mixB": 0, "cutoff": 3.8, "reso": 0, "filtEnvAmt": 1.5, "filtKbd": 2, "fAtk": 6, "fDec": 7, "fSus": 7,
        "fRel": 6.5, "aAtk": 7, "aDec": 5, "aSus": 10, "aRel": 6.5, "voices": 6, "unison": 0, "volume": -9.9,
        "modules": {"mVibe": chorus(5, 4, 5.5, voices=3), "mSpace": room(7.5, 3)}},
    "Amber Bank": {  # a brighter bank of saws an octave apart
        "oscAFreq": 0, "waveA": A_SAW, "oscBFreq": 12, "oscBFine": 6, "waveB": B_SAW, "mixA": 6.08, "mixB": 3.38,
        "cutoff": 4.8, "reso": 0, "filtEnvAmt": 2, "filtKbd": 2, "velFilter": 1, "fAtk": 5.5, "fDec": 7, "fSus": 7,
        "fRel": 6.5, "aAtk": 6.6, "aDec": 5, "aSus": 10, "aRel": 6.3, "voices": 6, "unison": 0, "volume": -10.6,
        "modules": {"mVibe": chorus(4.5, 3, 4), "mSpace": room(7, 2.8)}},
    "Tender Divider": {  # soft divisi: a pulse with a triangle an octave above
        "oscAFreq": 0, "waveA": A_PULSE, "oscAPW": 4.5, "oscBFreq": 12, "oscBFine": 0, "waveB": B_TRI, "mixA": 10,
        "mixB": 7.91, "cutoff": 3.6, "reso": 0, "filtEnvAmt": 1.5, "filtKbd": 2, "velAmp": 2, "fAtk": 6.5, "fDec": 7,
        "fSus": 7, "fRel": 6.5, "aAtk": 7.4, "aDec": 5, "aSus": 10, "aRel": 6.8, "voices": 6, "unison": 0,
        "volume": -9.4, "modules": {"mVibe": chorus(3.5, 3.5, 4), "mSpace": room(8, 3.2)}},
    "Warm Bow": {  # low strings: saws an octave apart, dark and close
        "oscAFreq": 0, "waveA": A_SAW, "oscBFreq": -12, "oscBFine": 6, "waveB": B_SAW, "mixA": 10, "mixB": 9.23,
        "cutoff": 3, "reso": 1, "filtEnvAmt": 2.5, "filtKbd": 2, "fAtk": 6, "fDec": 6.5, "fSus": 6, "fRel": 6,
        "aAtk": 6.8, "aDec": 5, "aSus": 10, "aRel": 6.4, "voices": 6, "unison": 0, "volume": -9,
        "modules": {"mVibe": chorus(4, 2.5, 3), "mSpace": room(6.5, 2.8)}},
    "Soft Bow": {  # slow and soft: saw and wide pulse
        "oscAFreq": 0, "waveA": A_SAW, "oscBFreq": 0, "oscBFine": -9, "waveB": B_PULSE, "oscBPW": 6.5, "mixA": 5.66,
        "mixB": 5.66, "cutoff": 3.2, "reso": 0, "filtEnvAmt": 1.5, "filtKbd": 2, "velAmp": 2.5, "fAtk": 7.5,
        "fDec": 7, "fSus": 7, "fRel": 7, "aAtk": 7.9, "aDec": 5, "aSus": 10, "aRel": 7, "voices": 6, "unison": 0,
        "volume": -10.6, "modules": {"mVibe": chorus(3, 3.5, 4), "mSpace": room(8.5, 3.6)}},
    "Nocturne Bow": {  # dark strings that open slowly, with a long echo
        "oscAFreq": 0, "waveA": A_SAW, "oscBFreq": 0, "oscBFine": 10, "waveB": B_SAW, "mixA": 6.67, "mixB": 5.93,
        "cutoff": 2.4, "reso": 0.5, "filtEnvAmt": 3, "filtKbd": 2, "fAtk": 8, "fDec": 8, "fSus": 5, "fRel": 7,
        "aAtk": 7.6, "aDec": 5, "aSus": 10, "aRel": 7.2, "voices": 6, "unison": 0, "volume": -10.2,
        "modules": {"mDelay": echo(4, 2, time=7, tone=3, pingpong=1), "mSpace": room(9, 3.8)}},
    "Hushed Arco": {  # very soft and airy: a thin pulse, an octave triangle, a breath of noise
        "oscAFreq": 0, "waveA": A_PULSE, "oscAPW": 2.5, "oscBFreq": 12, "oscBFine": 0, "waveB": B_TRI, "mixA": 5.86,
        "mixB": 3.66, "mixNoise": 0.88, "cutoff": 3.8, "reso": 0, "filtEnvAmt": 1.5, "filtKbd": 2, "velAmp": 2,
        "fAtk": 7, "fDec": 7, "fSus": 7, "fRel": 7, "aAtk": 8.2, "aDec": 5, "aSus": 10, "aRel": 7.2, "voices": 6,
        "unison": 0, "volume": -10.5, "modules": {"mVibe": chorus(3.2, 4, 4.5), "mSpace": room(9, 4, damping=6)}},

    # Organ: on at once, held level, no filter movement.
    "Chapel Stop": {  # a principal pipe stop: squares an octave apart in a church
        "oscAFreq": 0, "waveA": A_PULSE, "oscAPW": 5, "oscBFreq": 12, "oscBFine": 0, "waveB": B_PULSE, "oscBPW": 5,
        "mixA": 2.3, "mixB": 1.44, "cutoff": 5.8, "reso": 0, "filtEnvAmt": 0.5, "filtKbd": 2, "velFilter": 0,
        "velAmp": 0, "fAtk": 0, "fDec": 5, "fSus": 10, "fRel": 5, "aAtk": 3.8, "aDec": 5, "aSus": 10, "aRel": 5,
        "voices": 7, "unison": 0, "volume": -9, "modules": {"mSpace": room(8.5, 4, damping=4, predelay=1.5)}},
    "Dusty Manual": {  # a worn drawbar organ: driven, dulled, with a slow scanner chorus
        "oscAFreq": 0, "waveA": A_PULSE, "oscAPW": 5, "oscBFreq": 12, "oscBFine": 0, "waveB": B_PULSE, "oscBPW": 5,
        "mixA": 8.38, "mixB": 6.28, "cutoff": 6.2, "reso": 0, "filtEnvAmt": 0, "filtKbd": 2, "velFilter": 0,
        "velAmp": 0, "fAtk": 0, "fDec": 5, "fSus": 10, "fRel": 3, "aAtk": 0, "aDec": 5, "aSus": 10, "aRel": 2.5,
        "drive": 2.5, "toneHigh": -3, "voices": 7, "unison": 0, "volume": -9,
        "modules": {"mVibe": chorus(6, 2.5, 3.5, voices=2), "mSpace": room(4, 1.8)}},
    "Upper Manual": {  # a bright drawbar registration: square and the twelfth above
        "oscAFreq": 0, "waveA": A_PULSE, "oscAPW": 5, "oscBFreq": 19, "oscBFine": 0, "waveB": B_TRI, "mixA": 5.17,
        "mixB": 3.22, "cutoff": 8, "reso": 0, "filtEnvAmt": 0, "filtKbd": 2, "velFilter": 0, "velAmp": 0, "fAtk": 0,
        "fDec": 5, "fSus": 10, "fRel": 3, "aAtk": 0, "aDec": 5, "aSus": 10, "aRel": 3, "toneHigh": 2, "voices": 7,
        "unison": 0, "volume": -9, "modules": {"mVibe": chorus(6.8, 3, 4)}},
    "Quiet Transept": {  # a soft flute stop: an octave triangle over a quiet square
        "oscAFreq": 0, "waveA": A_PULSE, "oscAPW": 5, "oscBFreq": 12, "oscBFine": 0, "waveB": B_TRI, "mixA": 1.22,
        "mixB": 2.75, "cutoff": 5, "reso": 0, "filtEnvAmt": 0, "filtKbd": 2, "velFilter": 0, "velAmp": 0, "fAtk": 0,
        "fDec": 5, "fSus": 10, "fRel": 5, "aAtk": 4.2, "aDec": 5, "aSus": 10, "aRel": 5.2, "voices": 7, "unison": 0,
        "volume": -9, "modules": {"mSpace": room(9, 4.5, predelay=2)}},
    "Hollow Drawbar": {  # a hollow drawbar organ: square and a square two octaves up
        "oscAFreq": 0, "waveA": A_PULSE, "oscAPW": 5, "oscBFreq": 24, "oscBFine": 0, "waveB": B_PULSE, "oscBPW": 5,
        "mixA": 7.05, "mixB": 3.53, "cutoff": 7, "reso": 0, "filtEnvAmt": 0, "filtKbd": 2, "velFilter": 0,
        "velAmp": 0, "fAtk": 0, "fDec": 5, "fSus": 10, "fRel": 3, "aAtk": 0, "aDec": 5, "aSus": 10, "aRel": 3,
        "voices": 7, "unison": 0, "volume": -9, "modules": {"mVibe": chorus(5.5, 3.5, 4), "mSpace": room(5, 2)}},
    "Smoke Loft": {  # a reedy pipe stop in a dark loft
        "oscAFreq": 0, "waveA": A_SAW, "oscBFreq": 12, "oscBFine": 0, "waveB": B_PULSE, "oscBPW": 3, "mixA": 6.89,
        "mixB": 3.44, "cutoff": 4.6, "reso": 1, "filtEnvAmt": 0, "filtKbd": 2, "velFilter": 0, "velAmp": 0, "fAtk": 0,
        "fDec": 5, "fSus": 10, "fRel": 5, "aAtk": 4, "aDec": 5, "aSus": 10, "aRel": 5, "toneHigh": -2, "voices": 7,
        "unison": 0, "volume": -9, "modules": {"mSpace": room(8, 3.8, damping=7)}},
    "Rotary Bench": {  # a driven drawbar organ through a fast rotary-like chorus
        "oscAFreq": 0, "waveA": A_PULSE, "oscAPW": 5, "oscBFreq": 12, "oscBFine": 0, "waveB": B_PULSE, "oscBPW": 5,
        "mixA": 10, "mixB": 7.33, "cutoff": 7.5, "reso": 0, "filtEnvAmt": 0, "filtKbd": 2, "velFilter": 0,
        "velAmp": 0, "fAtk": 0, "fDec": 5, "fSus": 10, "fRel": 3, "aAtk": 0, "aDec": 5, "aSus": 10, "aRel": 2.5,
        "drive": 2.5, "voices": 7, "unison": 0, "volume": -9,
        "modules": {"mVibe": chorus(8.5, 4, 5.5, voices=2), "mSpace": room(4.5, 1.8)}},
    "Sunday Chapel": {  # the full organ: saw and square with the octave, in a big church
        "oscAFreq": 0, "waveA": A_SAW_AND_PULSE, "oscAPW": 5, "oscBFreq": 12, "oscBFine": 0, "waveB": B_PULSE,
        "oscBPW": 5, "mixA": 4.76, "mixB": 4.17, "cutoff": 6.5, "reso": 0, "filtEnvAmt": 0, "filtKbd": 2,
        "velFilter": 0, "velAmp": 0, "fAtk": 0, "fDec": 5, "fSus": 10, "fRel": 5, "aAtk": 3.5, "aDec": 5, "aSus": 10,
        "aRel": 5.5, "voices": 7, "unison": 0, "volume": -9,
        "modules": {"mSpace": room(9.5, 4.8, damping=4.5, predelay=2.5)}},

    # Sequence: short steps with a tempo-synced echo.
    "Iron Ladder": {  # resonant saws, a dotted-eighth ping-pong
        "oscAFreq": 0, "waveA": A_SAW, "oscBFreq": -12, "oscBFine": 5, "waveB": B_SAW, "mixA": 10, "mixB": 10,
        "cutoff": 3.6, "reso": 4.5, "filtEnvAmt": 6.5, "filtKbd": 2, "filtRev": 1, "velFilter": 2, "velAmp": 1,
        "fAtk": 0, "fDec": 4.2, "fSus": 0.5, "fRel": 3.5, "aAtk": 0, "aDec": 5.0, "aSus": 2, "aRel": 3.4, "voices": 4,
        "unison": 0, "volume": 3, "modules": {"mDelay": echo(3.5, 2.5, division=3, tone=4.5, pingpong=1)}},
    "Motor Loop": {  # unison pulse plucks, an eighth-note echo
        "oscAFreq": 0, "waveA": A_PULSE, "oscAPW": 3.5, "oscBFreq": 12, "oscBFine": 0, "waveB": B_PULSE, "oscBPW": 6,
        "mixA": 6.39, "mixB": 2.9, "cutoff": 3.2, "reso": 3, "filtEnvAmt": 6, "filtKbd": 2, "filtRev": 1,
        "velFilter": 1, "velAmp": 1, "fAtk": 0, "fDec": 3.4, "fSus": 0, "fRel": 3.5, "aAtk": 0, "aDec": 4.6,
        "aSus": 0, "aRel": 3.2, "detune": 1.5, "voices": 4, "unison": 1, "volume": 3,
        "modules": {"mDelay": echo(3, 2.2, division=2), "mSpace": room(3, 1.5)}},
    "Motor Engine": {  # a driven, resonant low sequence
        "oscAFreq": -12, "waveA": A_SAW, "oscBFreq": -12, "oscBFine": 6, "waveB": B_PULSE, "oscBPW": 4, "mixA": 7.09,
        "mixB": 5.93, "cutoff": 2.2, "reso": 5, "filtEnvAmt": 7, "filtKbd": 2, "filtRev": 0, "velFilter": 1,
        "velAmp": 1, "fAtk": 0, "fDec": 3.6, "fSus": 0.5, "fRel": 3.5, "aAtk": 0, "aDec": 4.6, "aSus": 1, "aRel": 3.2,
        "drive": 3.5, "voices": 4, "unison": 0, "volume": 3, "modules": {"mDelay": echo(2.5, 1.5, division=4)}},
    "Chrome Run": {  # synced saw blips whose sweep follows the filter envelope
        "oscAFreq": 12, "waveA": A_SAW, "oscASync": 1, "oscBFreq": 0, "oscBFine": 0, "waveB": B_SAW, "pmOscB": 0,
        "pmFiltEnv": 3, "pmToFreqA": 1, "pmToPWA": 0, "pmToFilter": 0, "mixA": 10, "mixB": 6.86, "cutoff": 5,
        "reso": 2, "filtEnvAmt": 4, "filtKbd": 2, "filtRev": 1, "velFilter": 1, "velAmp": 1, "fAtk": 0, "fDec": 3.8,
        "fSus": 2, "fRel": 3.5, "aAtk": 0, "aDec": 4.8, "aSus": 2, "aRel": 3.2, "toneHigh": 2, "voices": 4,
        "unison": 0, "volume": 3,
        "modules": {"mDelay": echo(3.8, 2.5, division=3, tone=6, pingpong=1), "mSpace": room(4, 1.5)}},
    "Iron Cycle": {  # unison square blips, a dotted-sixteenth echo
        "oscAFreq": 0, "waveA": A_PULSE, "oscAPW": 5, "oscBFreq": 12, "oscBFine": 0, "waveB": B_TRI, "mixA": 7.41,
        "mixB": 5.05, "cutoff": 3.8, "reso": 2, "filtEnvAmt": 5, "filtKbd": 2, "filtRev": 1, "velFilter": 1,
        "velAmp": 1, "fAtk": 0, "fDec": 3.2, "fSus": 0, "fRel": 3.5, "aAtk": 0, "aDec": 3.8, "aSus": 0, "aRel": 3,
        "detune": 1.2, "voices": 4, "unison": 1, "volume": 3, "modules": {"mDelay": echo(3, 2, division=1, tone=4)}},
    "Chrome Loop": {  # small bells: a triangle a twelfth up bends the pulse's pitch
        "oscAFreq": 12, "waveA": A_PULSE, "oscAPW": 5, "oscBFreq": 19, "oscBFine": 0, "waveB": B_TRI, "pmOscB": 2.5,
        "pmFiltEnv": 0, "pmToFreqA": 1, "pmToPWA": 0, "pmToFilter": 0, "mixA": 8.41, "mixB": 1.26, "cutoff": 6,
        "reso": 0.5, "filtEnvAmt": 3, "filtKbd": 2, "filtRev": 1, "velFilter": 1, "velAmp": 1, "fAtk": 0, "fDec": 3.6,
        "fSus": 0, "fRel": 3.5, "aAtk": 0, "aDec": 4.8, "aSus": 0, "aRel": 3.6, "voices": 4, "unison": 0, "volume": 3,
        "modules": {"mDelay": echo(4, 2.8, division=2, tone=6.5, pingpong=1), "mSpace": room(6, 2)}},
    "Motor Run": {  # an acid sequence: one saw, high resonance, driven
        "oscAFreq": 0, "waveA": A_SAW, "oscBFreq": 0, "oscBFine": 0, "waveB": B_SAW, "mixA": 8.22, "mixB": 0,
        "cutoff": 1.8, "reso": 5.8, "filtEnvAmt": 7.5, "filtKbd": 2, "filtRev": 0, "velFilter": 1, "velAmp": 1,
        "fAtk": 0, "fDec": 3.9, "fSus": 0, "fRel": 3.5, "aAtk": 0, "aDec": 4.3, "aSus": 2.5, "aRel": 3.2, "drive": 2,
        "voices": 4, "unison": 0, "volume": 3, "modules": {"mDelay": echo(3, 2, division=3, tone=4)}},
    "Clock Drive": {  # ticking: a thin pulse, a high triangle and noise, a quarter-note echo
        "oscAFreq": 0, "waveA": A_PULSE, "oscAPW": 2, "oscBFreq": 24, "oscBFine": 0, "waveB": B_TRI, "mixA": 8.92,
        "mixB": 5.59, "mixNoise": 2.79, "cutoff": 4.5, "reso": 1, "filtEnvAmt": 5, "filtKbd": 2, "filtRev": 1,
        "velFilter": 1, "velAmp": 1, "fAtk": 0, "fDec": 3.4, "fSus": 0, "fRel": 3, "aAtk": 0, "aDec": 4.2,
        "aSus": 1.5, "aRel": 2.8, "drive": 1.5, "voices": 4, "unison": 0, "volume": 3,
        "modules": {"mDelay": echo(4.5, 3, division=4, pingpong=1)}},

    # Synth: the classic polyphonic sounds.
    "Bias Core": {  # the plain poly saw
        "oscAFreq": 0, "waveA": A_SAW, "oscBFreq": 0, "oscBFine": 7, "waveB": B_SAW, "mixA": 3.38, "mixB": 3.01,
        "cutoff": 3.8, "reso": 1.5, "filtEnvAmt": 4, "filtKbd": 2, "filtRev": 1, "velFilter": 1.5, "velAmp": 1,
        "fAtk": 0, "fDec": 5.5, "fSus": 4, "fRel": 5, "aAtk": 0, "aDec": 5, "aSus": 8.5, "aRel": 5, "voices": 6,
        "unison": 0, "volume": 3, "modules": {"mVibe": chorus(4.5, 3, 3.5), "mSpace": room(5.5, 2.2)}},
    "Silver Voice": {  # bright squares an octave apart in a three-voice chorus
        "oscAFreq": 0, "waveA": A_PULSE, "oscAPW": 4.5, "oscBFreq": 12, "oscBFine": 0, "waveB": B_PULSE, "oscBPW": 3,
        "mixA": 2.95, "mixB": 1.3, "cutoff": 5.2, "reso": 0.5, "filtEnvAmt": 2.5, "filtKbd": 2, "filtRev": 1,
        "velFilter": 1, "velAmp": 1, "fAtk": 0, "fDec": 5, "fSus": 5, "fRel": 5, "aAtk": 2, "aDec": 5, "aSus": 9,
        "aRel": 5.2, "toneHigh": 2, "voices": 6, "unison": 0, "volume": 3,
        "modules": {"mVibe": chorus(5, 4, 5, voices=3)}},
    "Cobalt Engine": {  # a synced poly whose sweep follows the filter envelope
        "oscAFreq": 7, "waveA": A_SAW, "oscASync": 1, "oscBFreq": 0, "oscBFine": 0, "waveB": B_SAW, "pmOscB": 0,
        "pmFiltEnv": 3, "pmToFreqA": 1, "pmToPWA": 0, "pmToFilter": 0, "mixA": 3.19, "mixB": 1.42, "cutoff": 4.5,
        "reso": 1, "filtEnvAmt": 4, "filtKbd": 2, "filtRev": 1, "velFilter": 1, "velAmp": 1, "fAtk": 0, "fDec": 5.2,
        "fSus": 3, "fRel": 5, "aAtk": 0, "aDec": 5, "aSus": 8, "aRel": 4.8, "voices": 6, "unison": 0, "volume": 3,
        "modules": {"mDelay": echo(3, 2, time=6.2, pingpong=1)}},
    "Patch Layer": {  # a layered unison of saws an octave apart, eased in
        "oscAFreq": 0, "waveA": A_SAW, "oscBFreq": 12, "oscBFine": 8, "waveB": B_SAW, "mixA": 1.8, "mixB": 1.4,
        "cutoff": 3.5, "reso": 0.5, "filtEnvAmt": 3, "filtKbd": 2, "filtRev": 1, "velFilter": 1, "velAmp": 1,
        "fAtk": 5.5, "fDec": 6, "fSus": 6, "fRel": 6, "aAtk": 5, "aDec": 5, "aSus": 10, "aRel": 6, "detune": 2.5,
        "voices": 3, "unison": 1, "volume": -2.7, "modules": {"mVibe": chorus(3.8, 3.5, 3.5), "mSpace": room(7, 3)}},
    "Analog Cell": {  # a poly pluck with a dotted-eighth ping-pong
        "oscAFreq": 0, "waveA": A_SAW, "oscBFreq": 0, "oscBFine": 6, "waveB": B_PULSE, "oscBPW": 4, "mixA": 5.92,
        "mixB": 4.94, "cutoff": 2.6, "reso": 2.5, "filtEnvAmt": 6.5, "filtKbd": 2, "filtRev": 1, "velFilter": 2,
        "velAmp": 1.5, "fAtk": 0, "fDec": 4, "fSus": 0.5, "fRel": 4, "aAtk": 0, "aDec": 6.2, "aSus": 2, "aRel": 4.8,
        "voices": 6, "unison": 0, "volume": 3,
        "modules": {"mDelay": echo(3.5, 2.5, division=3, pingpong=1), "mSpace": room(5, 2)}},
    "Analog Patch": {  # a warm poly that swells open
        "oscAFreq": 0, "waveA": A_PULSE, "oscAPW": 3, "oscBFreq": 0, "oscBFine": -7, "waveB": B_SAW, "mixA": 4.36,
        "mixB": 3.39, "cutoff": 2.6, "reso": 1, "filtEnvAmt": 5, "filtKbd": 2, "filtRev": 1, "velFilter": 1.5,
        "velAmp": 1, "fAtk": 6, "fDec": 6.5, "fSus": 5, "fRel": 5.5, "aAtk": 3, "aDec": 5, "aSus": 9.5, "aRel": 5.6,
        "voices": 6, "unison": 0, "volume": -1.3, "modules": {"mVibe": chorus(4, 3, 3.5), "mSpace": room(6.5, 2.6)}},
    "Circuit Core": {  # one pulse, its width swept by a slow oscillator B
        "oscAFreq": 0, "waveA": A_PULSE, "oscAPW": 4, "oscASync": 0, "oscBFreq": 0, "oscBFine": 0, "waveB": B_SAW,
        "oscBLo": 1, "oscBKbd": 1, "pmOscB": 6, "pmFiltEnv": 0, "pmToFreqA": 0, "pmToPWA": 1, "pmToFilter": 0,
        "mixA": 3.38, "mixB": 0, "cutoff": 4.6, "reso": 1.5, "filtEnvAmt": 3, "filtKbd": 2, "filtRev": 1,
        "velFilter": 1, "velAmp": 1, "fAtk": 0, "fDec": 5, "fSus": 5, "fRel": 5, "aAtk": 0, "aDec": 5, "aSus": 9,
        "aRel": 5, "voices": 6, "unison": 0, "volume": 3,
        "modules": {"mDelay": echo(3, 1.8, time=5.5), "mSpace": room(5, 2)}},
    "Voltage Array": {  # saws stacked a fifth apart
        "oscAFreq": 0, "waveA": A_SAW, "oscASync": 0, "oscBFreq": 7, "oscBFine": 4, "waveB": B_SAW, "pmOscB": 0,
        "pmToFreqA": 0, "pmToPWA": 0, "pmToFilter": 0, "mixA": 2.66, "mixB": 2.07, "cutoff": 4, "reso": 0.5,
        "filtEnvAmt": 3.5, "filtKbd": 2, "filtRev": 1, "velFilter": 1, "velAmp": 1, "fAtk": 0, "fDec": 5.5, "fSus": 5,
        "fRel": 5, "aAtk": 0, "aDec": 5, "aSus": 9, "aRel": 5.2, "voices": 6, "unison": 0, "volume": 3,
        "modules": {"mVibe": chorus(5.5, 3, 3.5), "mSpace": room(6, 2.4)}},

    # Texture: noise, slow movement, long tails.
    "Frost Veil": {  # glassy: a thin pulse, a triangle two octaves up, a breath of noise
        "oscAFreq": 0, "waveA": A_PULSE, "oscAPW": 2, "oscBFreq": 24, "oscBFine": 0, "waveB": B_TRI, "mixA": 10,
        "mixB": 8.59, "mixNoise": 3.44, "cutoff": 5.5, "reso": 3, "filtEnvAmt": 2, "filtKbd": 2, "fAtk": 7,
        "fDec": 7.5, "fSus": 5, "fRel": 7.5, "aAtk": 7.5, "aDec": 5, "aSus": 9, "aRel": 8, "toneHigh": 3, "voices": 6,
        "unison": 0, "volume": -7.4,
        "modules": {"mVibe": chorus(3, 4, 5, voices=3), "mDelay": echo(5, 2.5, time=7.4, tone=7, pingpong=1),
                    "mSpace": room(9.5, 4.5)}},
    "Silt Layer": {  # murky: detuned low saws and noise in a damped space
        "oscAFreq": 0, "waveA": A_SAW, "oscBFreq": -12, "oscBFine": 15, "waveB": B_SAW, "mixA": 3.41, "mixB": 2.99,
        "mixNoise": 1.28, "cutoff": 2.4, "reso": 2, "filtEnvAmt": 2.5, "filtKbd": 2, "fAtk": 6, "fDec": 8, "fSus": 3,
        "fRel": 7.5, "aAtk": 6.5, "aDec": 5, "aSus": 9, "aRel": 8, "detune": 2, "drift": 6, "voices": 6, "unison": 1,
        "volume": -9.1, "modules": {"mSpace": room(9, 4, damping=7)}},
    "Frost Surface": {  # crystalline noise through a resonant filter that a slow oscillator B moves
        "oscAFreq": 12, "waveA": A_PULSE, "oscAPW": 8, "oscBFreq": 0, "oscBFine": 0, "waveB": B_TRI, "oscBLo": 1,
        "oscBKbd": 1, "pmOscB": 4, "pmFiltEnv": 0, "pmToFreqA": 0, "pmToPWA": 0, "pmToFilter": 1, "mixA": 10,
        "mixB": 0, "mixNoise": 6.74, "cutoff": 6, "reso": 5, "filtEnvAmt": 2, "filtKbd": 2, "fAtk": 6.5, "fDec": 7,
        "fSus": 5, "fRel": 7.5, "aAtk": 6.8, "aDec": 5, "aSus": 8, "aRel": 8, "voices": 6, "unison": 0, "volume": -6,
        "modules": {"mDelay": echo(5, 3, division=2, tone=7, pingpong=1), "mSpace": room(9, 4)}},
    "Frost Texture": {  # bright resonant noise in a deep chorus and a long room
        "oscAFreq": 0, "waveA": A_SAW, "oscBFreq": 0, "oscBFine": 0, "waveB": B_SAW, "mixA": 6.13, "mixB": 0,
        "mixNoise": 6.74, "cutoff": 5, "reso": 6, "filtEnvAmt": 3, "filtKbd": 2, "fAtk": 7, "fDec": 7, "fSus": 5,
        "fRel": 7.5, "aAtk": 7, "aDec": 5, "aSus": 9, "aRel": 8.5, "voices": 6, "unison": 0, "volume": -4.4,
        "modules": {"mVibe": chorus(2.5, 5, 5), "mSpace": room(9.5, 5)}},
    "Sediment Wash": {  # a low wash: saw, a drifting triangle and noise, echo and room
        "oscAFreq": -12, "waveA": A_SAW, "oscBFreq": 0, "oscBFine": 10, "waveB": B_TRI, "mixA": 8.28, "mixB": 7.25,
        "mixNoise": 2.07, "cutoff": 2.6, "reso": 3, "filtEnvAmt": 3.5, "filtKbd": 2, "fAtk": 8, "fDec": 8.5,
        "fSus": 4, "fRel": 8, "aAtk": 7.5, "aDec": 5, "aSus": 10, "aRel": 8.5, "drift": 7, "voices": 6, "unison": 0,
        "volume": -8, "modules": {"mDelay": echo(5.5, 3, time=7.8, tone=3, pingpong=1), "mSpace": room(9.5, 4.5)}},
    "Cinder Layer": {  # gritty: a driven unison of pulse and a saw a fifth up, with noise
        "oscAFreq": 0, "waveA": A_PULSE, "oscAPW": 6, "oscBFreq": 7, "oscBFine": 12, "waveB": B_SAW, "mixA": 8.47,
        "mixB": 6.36, "mixNoise": 1.59, "cutoff": 3, "reso": 2.5, "filtEnvAmt": 3, "filtKbd": 2, "fAtk": 6, "fDec": 7,
        "fSus": 5, "fRel": 7, "aAtk": 6.5, "aDec": 5, "aSus": 9, "aRel": 7.8, "drive": 4, "detune": 3, "voices": 6,
        "unison": 1, "volume": -7.6,
        "modules": {"mDelay": echo(4.5, 2.5, time=7, tone=3.5), "mSpace": room(8.5, 3.5)}},
    "Powder Veil": {  # soft: noise, a quiet square and an octave triangle, in chorus, echo and room
        "oscAFreq": 0, "waveA": A_PULSE, "oscAPW": 5, "oscBFreq": 12, "oscBFine": 0, "waveB": B_TRI, "mixA": 7.89,
        "mixB": 10, "mixNoise": 6.74, "cutoff": 4, "reso": 1, "filtEnvAmt": 1.5, "filtKbd": 2, "velAmp": 2,
        "fAtk": 7.5, "fDec": 7, "fSus": 6, "fRel": 7.5, "aAtk": 8, "aDec": 5, "aSus": 9, "aRel": 8.5, "voices": 6,
        "unison": 0, "volume": -6.2,
        "modules": {"mVibe": chorus(2, 4.5, 4.5), "mDelay": echo(5, 2.5, time=7.6, pingpong=1),
                    "mSpace": room(9.5, 4.5, damping=6)}},
    "Powder Surface": {  # a resonant saw and noise, the filter moved by a slow oscillator B
        "oscAFreq": 0, "waveA": A_SAW, "oscBFreq": 0, "oscBFine": 0, "waveB": B_SAW, "oscBLo": 1, "oscBKbd": 1,
        "pmOscB": 3, "pmFiltEnv": 0, "pmToFreqA": 0, "pmToPWA": 0, "pmToFilter": 1, "mixA": 5.31, "mixB": 0,
        "mixNoise": 1.9, "cutoff": 3.5, "reso": 4.5, "filtEnvAmt": 2, "filtKbd": 2, "fAtk": 6.5, "fDec": 7, "fSus": 5,
        "fRel": 7.5, "aAtk": 7, "aDec": 5, "aSus": 9, "aRel": 8, "voices": 6, "unison": 0, "volume": -8.2,
        "modules": {"mVibe": chorus(2.2, 3.5, 3.5), "mSpace": room(9, 4.5)}},
}

ENTRY_OVERRIDES = dict(RANGE_EXTREMES, **OFFERED_VOICINGS)


def thousandths(value, step):
    """Rounds half away from zero to a multiple of step thousandths."""
    scaled = value * 1000 / step
    whole = int(scaled + 0.5) if scaled >= 0 else -int(-scaled + 0.5)
    return whole * step


class Entry:
    def __init__(self, index, name, category):
        self.index, self.name, self.category = index, name, category
        self.fixed = name in FIXED_ENTRIES
        self.family = None
        self.core = {}  # id -> thousandths
        self.modules = {module: None for module in PLAYED_MODULES}  # None while off, else 12 thousandths


def family_for(name, category):
    families = FAMILIES[category]
    last_word = name.split()[-1]
    for family in families:
        if last_word in family.cues:
            return family
    return families[0]


def core_overrides(name):
    return {key: value for key, value in ENTRY_OVERRIDES.get(name, {}).items() if key != "modules"}


def module_overrides(name):
    """The modules an entry voiced by hand plays, each with its hand-set controls; None when not voiced so."""
    return ENTRY_OVERRIDES.get(name, {}).get("modules")


def voice_entry(entry):
    overrides = core_overrides(entry.name)
    voice = dict(BASE_VOICE)
    voice.update(CATEGORY_VOICE[entry.category])
    voice.update(entry.family.core)
    voice.update(overrides)
    voice = {key: draw(draw(choice, entry.name, key), entry.name, key + "/inner") for key, choice in voice.items()}
    for joint, keys in JOINT_SWITCHES.items():
        voice.update(zip(keys, voice.pop(joint)))
    chosen_by_hand = {key: voice[key] for key in voice if key in overrides or any(
        key in keys for joint, keys in JOINT_SWITCHES.items() if joint in overrides)}
    shade(voice, entry.name.split()[0])
    voice.update(chosen_by_hand)
    for key, low, high, step in CORE:
        entry.core[key] = thousandths(min(max(voice[key], low), high), step)


def fix_entry(entry):
    core, modules = FIXED_ENTRIES[entry.name]
    for (key, _, _, step), value in zip(CORE, core):
        entry.core[key] = thousandths(value, step)
    for module, row in modules.items():
        entry.modules[module] = [thousandths(value, KNOB) for value in row]


def leaning(entry, key):
    """The family's leaning with a small per-entry spread, so equal leanings still rank in a stable order."""
    return entry.family.leanings[key] + 0.2 * Stream(entry.name + "/lean/" + key).unit()


def ranked(entries, key):
    return sorted(entries, key=lambda e: (-leaning(e, key), e.index))


def free_entries(entries, category=None):
    return [e for e in entries if not e.fixed and (category is None or e.category == category)]


def count_fixed(entries, test):
    return sum(1 for e in entries if e.fixed and test(e))


def assign_voice_modes(entries):
    """Mono, legato and unison entries, per category, in the numbers the bank holds. Entries voiced by hand
    keep the modes they name and count toward the numbers."""
    def pinned(e, key):
        return e.fixed or key in core_overrides(e.name)

    for category in CATEGORIES:
        members = [e for e in entries if e.category == category]
        pool = free_entries(entries, category)

        def placed(key, value):
            return sum(1 for e in members if pinned(e, key) and e.core[key] == value)

        open_voices = [e for e in pool if not pinned(e, "voices")]
        mono = set(e.index for e in members if pinned(e, "voices") and e.core["voices"] == 0)
        mono_count = MONO_ENTRIES.get(category, 0) - placed("voices", 0)
        mono |= set(e.index for e in ranked(open_voices, "mono")[:mono_count])
        open_legato = [e for e in pool if not pinned(e, "glideMode") and (e.index in mono or not mono)]
        legato_count = LEGATO_ENTRIES.get(category, 0) - placed("glideMode", 2000)
        legato = set(e.index for e in ranked(open_legato, "legato")[:legato_count])
        open_unison = [e for e in pool if not pinned(e, "unison")]
        unison_count = UNISON_ENTRIES.get(category, 0) - placed("unison", 1000)
        unison = set(e.index for e in ranked(open_unison, "unison")[:unison_count])
        for e in pool:
            if not pinned(e, "voices") and e.index in mono:
                e.core["voices"] = 0
            if not pinned(e, "glideMode"):
                if e.index in legato:
                    e.core["glideMode"] = 2000
                    e.core["glide"] = max(e.core["glide"], 600)
                elif e.core["glideMode"] == 2000:
                    e.core["glideMode"] = 1000
            if not pinned(e, "unison"):
                e.core["unison"] = 1000 if e.index in unison else 0


def choose_modules(entries):
    """Which of Vibe, Delay and Space each entry plays, meeting the per-module and per-entry counts. Entries
    voiced by hand play the modules they name and count toward the numbers."""
    by_hand = {e.index: set(module_overrides(e.name)) for e in free_entries(entries)
               if module_overrides(e.name) is not None}
    pool = [e for e in free_entries(entries) if e.index not in by_hand]
    forced_delay = set(e.index for e in pool if e.name in DELAY_SELECTOR_BEYOND_RANGE)
    wanted = {m: MODULES_ON[m] - count_fixed(entries, lambda e, m=m: e.modules[m] is not None)
              - sum(m in modules for modules in by_hand.values()) for m in MODULES_ON}
    per_entry = dict(ENTRIES_WITH_MODULES_ON)
    for e in entries:
        if e.fixed:
            per_entry[sum(row is not None for row in e.modules.values())] -= 1
    for modules in by_hand.values():
        per_entry[len(modules)] -= 1

    def appetite(e, module):
        return 2.0 if module == "mDelay" and e.index in forced_delay else leaning(e, module)

    richness = sorted(pool, key=lambda e: (-sum(appetite(e, m) for m in PLAYED_MODULES), e.index))
    how_many = {}
    for count in (3, 2, 1, 0):
        for e in richness[:per_entry[count]]:
            how_many[e.index] = count
        richness = richness[per_entry[count]:]

    chosen = {}
    for e in pool:
        by_appetite = sorted(PLAYED_MODULES, key=lambda m: (-appetite(e, m), PLAYED_MODULES.index(m)))
        chosen[e.index] = set(by_appetite[:how_many[e.index]])

    # Swap one module for another in the entry that loses least, until every module has its count.
    def on_count(module):
        return sum(module in modules for modules in chosen.values())

    while any(on_count(m) != wanted[m] for m in PLAYED_MODULES):
        surplus = next(m for m in PLAYED_MODULES if on_count(m) > wanted[m])
        shortfall = next(m for m in PLAYED_MODULES if on_count(m) < wanted[m])
        candidates = [e for e in pool if surplus in chosen[e.index] and shortfall not in chosen[e.index]
                      and not (surplus == "mDelay" and e.index in forced_delay)]
        best = min(candidates, key=lambda e: (appetite(e, surplus) - appetite(e, shortfall), e.index))
        chosen[best.index].remove(surplus)
        chosen[best.index].add(shortfall)
    chosen.update(by_hand)
    return chosen


# Values a played module's controls are drawn from: A to F, S1, S2, Sel, Mix.
MODULE_VOICES = {
    "mVibe": [Span(1, 4), Span(2, 6), Span(1.5, 4), Span(0, 2.5), 5, 5, Chance(0.85), Chance(0.4), Pick(0, 1, 2),
              Span(2.5, 6)],
    "mDelay": [Span(2.5, 7), Span(2, 5.5), Span(3, 8), 2, 3, 5, Chance(0.5), Chance(0.4), Pick(2, 3, 4, 5, 6),
               Span(1.5, 4)],
    "mSpace": [Span(3, 8.5), Span(2.5, 7), Span(0, 3), 5, 5, 5, 0, 0, 0, Span(1.5, 5)],
}
CATEGORY_MODULE_VOICES = {
    ("Pad", "mSpace"): {"A": Span(6, 9), "Mix": Span(3, 5.5)},
    ("Texture", "mSpace"): {"A": Span(6.5, 9.5), "Mix": Span(3.5, 6)},
    ("Bass", "mSpace"): {"A": Span(2, 4), "Mix": Span(1, 2.5)},
    ("Organ", "mVibe"): {"A": Span(4, 7), "B": Span(1.5, 3.5)},
    ("Sequence", "mDelay"): {"S1": Chance(0.9)},
    ("Lead", "mDelay"): {"Mix": Span(2, 4.5)},
}


def voice_modules(entries, chosen):
    silent = {}
    for module in PLAYED_MODULES:
        players = [e for e in free_entries(entries) if module in chosen[e.index] and e.name not in OFFERED
                   and e.name not in DELAY_SELECTOR_BEYOND_RANGE]
        count = ON_AT_MIX_ZERO[module] - count_fixed(entries, lambda e: e.modules[module] is not None
                                                     and e.modules[module][11] == 0)
        silent[module] = set(e.index for e in sorted(players, key=lambda e: (leaning(e, module), e.index))[:count])

    for e in free_entries(entries):
        for module in PLAYED_MODULES:
            if module not in chosen[e.index]:
                continue
            controls = dict(zip(MODULE_FIELDS[2:], MODULE_VOICES[module]))
            controls.update(CATEGORY_MODULE_VOICES.get((e.category, module), {}))
            controls.update((module_overrides(e.name) or {}).get(module, {}))
            row = [1, 0] + [draw(controls[field], e.name, module + field) for field in MODULE_FIELDS[2:]]
            if module == "mDelay" and e.name in DELAY_SELECTOR_BEYOND_RANGE:
                row[8], row[10] = 0, DELAY_SELECTOR_BEYOND_RANGE[e.name]
            if e.index in silent[module]:
                row[11] = 0
            e.modules[module] = [thousandths(min(max(value, 0), 10), KNOB) for value in row[:10]] + \
                [thousandths(row[10], INDEX), thousandths(min(max(row[11], 0), 10), KNOB)]


def reach_range_extremes(entries):
    """Moves the entry nearest each unreached end of a core range onto it, preferring entries not offered."""
    counted = {"voices", "glideMode", "unison"}
    for key, low, high, step in CORE:
        if key in counted or low == high:
            continue
        for end in (thousandths(low, step), thousandths(high, step)):
            if any(e.core[key] == end for e in entries):
                continue
            nearest = min(free_entries(entries),
                          key=lambda e: (e.name in OFFERED, abs(e.core[key] - end), e.index))
            nearest.core[key] = end


def build_bank():
    entries = []
    for category, names in FACTORY_BANK_NAMES:
        for name in names:
            entries.append(Entry(len(entries), name, category))
    for e in entries:
        if e.fixed:
            fix_entry(e)
        else:
            e.family = family_for(e.name, e.category)
            voice_entry(e)
    assign_voice_modes(entries)
    voice_modules(entries, choose_modules(entries))
    reach_range_extremes(entries)
    return entries


def literal(value):
    """A float literal with at most three decimals for a value in thousandths."""
    sign = "-" if value < 0 else ""
    whole, fraction = divmod(abs(value), 1000)
    if fraction == 0:
        return sign + str(whole)
    return sign + str(whole) + "." + ("%03d" % fraction).rstrip("0") + "f"


def values_of(entry):
    values = [entry.core[key] for key in CORE_IDS]
    for module in MODULES:
        row = entry.modules.get(module)
        values += row if row is not None else [thousandths(value, KNOB) for value in OFF_MODULE]
    return values


def render(entries):
    lines = [
        "// Generated by tools/generate_factory_bank.py: change the generator and run it again, do not edit.",
        "",
        "constexpr int factoryBankSize = %d;" % len(entries),
        "constexpr int factoryBankValueCount = %d;" % len(values_of(entries[0])),
        "",
        "constexpr const char* factoryBankNames[factoryBankSize] {",
    ]
    lines += ['    "%s",' % e.name for e in entries]
    lines += ["};", "", "constexpr const char* factoryBankCategories[factoryBankSize] {"]
    lines += ['    "%s",' % e.category for e in entries]
    lines += ["};", "", "// Per entry: the core values in rows of 13, then one row of 12 per effect module.",
              "constexpr float factoryBankValues[factoryBankSize][factoryBankValueCount] {"]
    for e in entries:
        values = [literal(v) for v in values_of(e)]
        lines.append("    // %d %s" % (e.index, e.name))
        lines.append("    {")
        rows = [values[i:i + 13] for i in range(0, 65, 13)] + [values[i:i + 12] for i in range(65, len(values), 12)]
        lines += ["        " + ", ".join(row) + "," for row in rows]
        lines.append("    },")
    lines.append("};")
    return "\n".join(lines) + "\n"


def main():
    text = render(build_bank())
    if sys.argv[1:] == ["--check"]:
        with open(OUTPUT, encoding="utf-8") as existing:
            if existing.read() != text:
                print("FactoryBankTable.inc differs from what tools/generate_factory_bank.py writes")
                return 1
        return 0
    with open(OUTPUT, "w", encoding="utf-8", newline="\n") as output:
        output.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
