#!/usr/bin/env python3
"""Writes source/presets/FactoryBankTable.inc, the constant table of the 512 factory presets.

    python3 tools/generate_factory_bank.py            rewrites the table
    python3 tools/generate_factory_bank.py --check    exits 1 when the table is not what a fresh run writes

Names, categories and bank order come from factory_bank_names.py. "Default" and "Floating Choir" hold
fixed values. Every other entry is voiced by the sound family its name calls for within its category
(the last word of the name picks the family, the first word shades it), varied by a random stream
seeded from the entry's name and the parameter id, so an edit to one parameter moves nothing else.
Whole-bank passes then meet the bank's counts exactly: mono, legato and unison entries per category,
which effect modules are on, which of those are on at Mix 0, the delay selectors beyond their range,
and the extremes of every core value's range. ENTRY_OVERRIDES voices single entries by hand.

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
        Family(("Felt", "Hammer", "Damper", "Parlour"), {
            "oscBFreq": Pick(0, 12), "oscBFine": Span(-8, 8), "mixA": Span(6, 8), "mixB": Span(3, 6),
            "cutoff": Span(3.5, 5.5), "filtEnvAmt": Span(3.5, 5.5), "fDec": Span(4.5, 6), "fSus": Span(0, 2),
            "fRel": Span(4, 5), "aDec": Span(6, 7), "aSus": Span(0, 1.5), "aRel": Span(4.5, 5.8),
            "velFilter": Span(2, 3.6)}, vibe=0.6, delay=0.2, space=0.6),
        Family(("Hollow", "Console", "Alcove"), {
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
            "fSus": Span(4, 7), "fRel": Span(6, 7.5), "aAtk": Span(4, 5.8), "aSus": Span(8, 10),
            "aRel": Span(6.5, 7.8), "detune": Span(1.5, 4)}, unison=0.05, vibe=0.75, delay=0.3, space=0.9),
        Family(("Choir", "Ensemble", "Halo", "Aura"), {
            "oscAFreq": Pick(-12, 0), "oscBFreq": Pick(-12, 0), "oscBFine": Span(-18, -8), "mixA": 10,
            "mixB": Span(8, 10), "cutoff": Span(0.2, 2.5), "filtEnvAmt": Span(3.5, 5), "fAtk": Span(4.5, 6.5),
            "fDec": Span(7, 8), "fSus": Span(5.5, 7), "fRel": Span(6.5, 7.5), "aAtk": Span(0, 3),
            "aSus": 10, "aRel": Span(7, 8), "detune": Span(3.5, 5.5)}, unison=0.05, vibe=0.85, space=0.95),
        Family(("Veil", "Glow", "Bloom", "Swell"), {
            "waveA": A_PULSE, "oscAPW": Span(3, 7), "waveB": B_PULSE, "oscBPW": Span(3, 7),
            "mixA": Span(7, 9.5), "mixB": Span(6, 9), "cutoff": Span(3, 5), "filtEnvAmt": Span(2, 4.5),
            "fAtk": Span(4, 7), "fDec": Span(6, 8), "fSus": Span(4, 7), "fRel": Span(6, 7.5), "aAtk": Span(4, 6),
            "aSus": Span(8, 10), "aRel": Span(6.5, 7.8)}, unison=0.05, vibe=0.8, delay=0.3, space=0.85),
        Family(("Wash", "Haze", "Mist", "Hush", "Cloud", "Drift"), {
            "oscBFreq": Pick(0, 12, 7), "waveB": Pick(B_SAW, B_TRI), "mixA": Span(6, 9), "mixB": Span(5, 9),
            "mixNoise": Span(0.5, 3), "cutoff": Span(1.5, 3.5), "filtEnvAmt": Span(1.5, 3.5), "fAtk": Span(5, 7),
            "fDec": Span(7, 8.5), "fSus": Span(3, 6), "fRel": Span(7, 8), "aAtk": Span(5, 6.5),
            "aSus": Span(8, 10), "aRel": Span(7.5, 8.8), "drift": Span(3, 6)}, unison=0.05,
            vibe=0.6, delay=0.4, space=0.95),
    ],
    "Brass": [
        Family(("Section", "Ensemble", "Chorale", "Fanfare", "Salute"), {
            "oscBFine": Span(5, 12), "mixA": Span(8, 10), "mixB": Span(6, 9), "cutoff": Span(2, 3.5),
            "filtEnvAmt": Span(5, 7.5), "fAtk": Span(3, 4.5), "fDec": Span(4.5, 6), "fSus": Span(4, 6.5),
            "fRel": Span(4, 5), "aAtk": Span(1.5, 3), "aSus": Span(8, 10), "aRel": Span(4, 5),
            "velFilter": Span(1, 3)}, legato=0.1, unison=0.15, vibe=0.55, delay=0.2, space=0.65),
        Family(("Horn", "Call", "Bell", "Flare", "Blare"), {
            "oscBFreq": Pick(0, 12), "mixA": Span(8, 10), "mixB": Span(2, 5), "cutoff": Span(1.5, 3),
            "reso": Span(0.5, 2), "filtEnvAmt": Span(6, 8.5), "fAtk": Span(3, 4.5), "fDec": Span(4.5, 6),
            "fSus": Span(3.5, 6), "fRel": Span(4, 5), "aAtk": Span(1, 2.5), "aSus": Span(8, 10),
            "aRel": Span(4, 5), "velFilter": Span(1.5, 3.6), "drive": Span(0, 2), "glide": Span(0, 1)},
            legato=0.3, unison=0.1, vibe=0.4, delay=0.2, space=0.6),
    ],
    "Strings": [
        Family(("Ensemble", "Bank", "Choir", "Divider"), {
            "oscBFine": Span(-12, 12), "mixA": Span(8, 10), "mixB": Span(7, 10), "cutoff": Span(3.5, 5.5),
            "filtEnvAmt": Span(1, 2.5), "fAtk": Span(3, 4.5), "fDec": Span(5, 7), "fSus": Span(6, 9),
            "fRel": Span(5.5, 7), "aAtk": Span(3.5, 5), "aSus": Span(9, 10), "aRel": Span(5.5, 7),
            "detune": Span(2, 4)}, unison=0.1, vibe=0.95, delay=0.2, space=0.8),
        Family(("Bow", "Arco", "Cantabile", "Sostenuto"), {
            "waveA": A_PULSE, "oscAPW": Span(2.5, 4.5), "oscBPW": Span(5.5, 7.5), "waveB": B_SAW_AND_PULSE,
            "mixA": Span(8, 10), "mixB": Span(6, 9), "cutoff": Span(3, 5), "filtEnvAmt": Span(1.5, 3),
            "fAtk": Span(3, 4), "fDec": Span(5, 7), "fSus": Span(6, 9), "fRel": Span(5, 6.5), "aAtk": Span(3, 4.5),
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
            "fSus": Span(8, 10), "aAtk": Span(1, 2.5), "aSus": 10, "aRel": Span(4, 5.5), "velAmp": 0},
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


# Hand voicing of single entries; the range extremes that need a fitting sound stand here too.
ENTRY_OVERRIDES = {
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


def voice_entry(entry):
    voice = dict(BASE_VOICE)
    voice.update(CATEGORY_VOICE[entry.category])
    voice.update(entry.family.core)
    voice = {key: draw(draw(choice, entry.name, key), entry.name, key + "/inner") for key, choice in voice.items()}
    for joint, keys in JOINT_SWITCHES.items():
        voice.update(zip(keys, voice.pop(joint)))
    shade(voice, entry.name.split()[0])
    voice.update(ENTRY_OVERRIDES.get(entry.name, {}))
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
    """Mono, legato and unison entries, per category, in the numbers the bank holds."""
    for category in CATEGORIES:
        pool = free_entries(entries, category)
        mono = set(e.index for e in ranked(pool, "mono")[:MONO_ENTRIES.get(category, 0)])
        legato_pool = [e for e in pool if e.index in mono] if mono else pool
        legato = set(e.index for e in ranked(legato_pool, "legato")[:LEGATO_ENTRIES.get(category, 0)])
        unison_count = UNISON_ENTRIES.get(category, 0) - count_fixed(entries, lambda e: e.category == category
                                                                      and e.core["unison"] == 1000)
        unison = set(e.index for e in ranked(pool, "unison")[:unison_count])
        for e in pool:
            if e.index in mono:
                e.core["voices"] = 0
            if e.index in legato:
                e.core["glideMode"] = 2000
                e.core["glide"] = max(e.core["glide"], 600)
            elif e.core["glideMode"] == 2000:
                e.core["glideMode"] = 1000
            e.core["unison"] = 1000 if e.index in unison else 0


def choose_modules(entries):
    """Which of Vibe, Delay and Space each entry plays, meeting the per-module and per-entry counts."""
    pool = free_entries(entries)
    forced_delay = set(e.index for e in pool if e.name in DELAY_SELECTOR_BEYOND_RANGE)
    wanted = {m: MODULES_ON[m] - count_fixed(entries, lambda e, m=m: e.modules[m] is not None) for m in MODULES_ON}
    per_entry = dict(ENTRIES_WITH_MODULES_ON)
    for e in entries:
        if e.fixed:
            per_entry[sum(row is not None for row in e.modules.values())] -= 1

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
