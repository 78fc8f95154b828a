// The fifteen face designs: enclosure finish, accent, keyboard and wheel bays and every control,
// in drawing and tab order, in pixels of the 2048 x 765 art plane.
(function () {
  "use strict";

  const KNOB_DIAMETER = 76;
  const SWITCH_SIZE = [48, 66];
  const SELECT_SIZE = [65, 45];
  const MACROS = ["Drive", "Lofi", "Chop", "Vibe", "Grain", "Delay", "Scan", "Space"];

  // Knobs are written by centre and diameter, everything else by its top-left corner.
  const knob = (id, cx, cy, d = KNOB_DIAMETER, extra = {}) => ({ id, type: "knob", x: cx - d / 2, y: cy - d / 2, w: d, h: d, ...extra });
  const box = (type, id, x, y, w, h, extra = {}) => ({ id, type, x, y, w, h, ...extra });
  const toggle = (id, x, y, w = SWITCH_SIZE[0], h = SWITCH_SIZE[1]) => box("toggle", id, x, y, w, h);
  const preset = (x, y, w, h) => box("preset", "Preset", x, y, w, h);
  const choice = (id, x, y, w, h, options) => box("choice", id, x, y, w, h, { options });

  // A row of like controls: names paired with centre x (knobs) or left edge (everything else).
  const knobRow = (names, xs, y, d) => names.map((id, i) => knob(id, xs[i], y, d));
  const boxRow = (type, names, xs, y, w, h) => names.map((id, i) => box(type, id, xs[i], y, w, h));
  const selects = (xs, y, w = SELECT_SIZE[0], h = SELECT_SIZE[1]) => boxRow("select", MACROS, xs, y, w, h);

  // Keys and wheels as [left, top, width, height]; wheels pitch first.
  const design = (name, metal, accent, keys, wheels, controls) => ({ name, metal, accent, keys, wheels, controls });
  const wheels = (pitch, mod) => [pitch, mod];

  const WAVEFORMS = ["Saw", "Pulse", "Triangle"];

  window.MariveltLayouts = [
    design("Copper Relic", "brass", "#ffbd59", [260, 454, 1715, 228], wheels([108, 485, 63, 139], [181, 485, 62, 139]), [
      preset(366, 320, 345, 52),
      choice("Oscillator A waveform", 207, 173, 119, 26, WAVEFORMS),
      choice("Oscillator B waveform", 203, 264, 121, 28, WAVEFORMS),
      choice("Filter mode", 202, 338, 119, 25, ["LP 24 dB", "LP 12 dB", "HP 12 dB"]),
      ...selects([960, 1076, 1193, 1311, 1428, 1546, 1663, 1781], 250),
      ...knobRow(["Glide", "Time", "Output"], [1516, 1680, 1838], 117, 91),
      ...knobRow(["Effect amount", "Resonance", "Envelope amount", "LFO rate", "LFO depth"], [1012, 1152, 1292, 1431, 1572], 368, 55),
      toggle("Advanced", 1800, 355, 50, 37),
    ]),
    design("Walnut Original", "silver", "#e95742", [218, 469, 1774, 220], wheels([83, 483, 55, 144], [154, 483, 54, 144]), [
      preset(196, 165, 267, 48),
      ...knobRow(["Drive", "Lofi", "Chop", "Vibe"], [567, 820, 1071, 1318], 147, 66),
      ...knobRow(["Grain", "Delay", "Scan", "Space"], [973, 1228, 1489, 1760], 311, 66),
      ...knobRow(["Drive tone", "Lofi mix", "Chop depth", "Vibe mix"], [687, 937, 1191, 1438], 147, 66),
      ...knobRow(["Grain texture", "Delay feedback", "Scan depth", "Space mix", "Oscillator A", "Oscillator B", "Cutoff"], [1094, 1349, 1610, 1880, 541, 629, 751], 311, 66),
      ...knobRow(["Glide", "Time", "Output"], [1560, 1655, 1748], 164, 65),
      toggle("Advanced", 1842, 146, 50, 46),
      box("action", "Reset", 163, 230, 52, 49),
      box("action", "Save", 241, 230, 49, 49),
      box("action", "Load", 318, 230, 49, 49),
      box("action", "Browse", 395, 230, 49, 49),
      toggle("Filter LP", 823, 301, 25, 33),
      toggle("Filter HP", 860, 301, 25, 33),
    ]),
    // The program's face. The face drops the four module switches at load and turns "Glide" into a
    // switch; its style sheet then sets the keyboard and wheels into their bays.
    design("Dozezovida Zureder", "silver", "#ffd698", [253, 401, 1723, 256], wheels([97, 441, 57, 149], [173, 441, 53, 149]), [
      preset(818, 175, 406, 66),
      ...knobRow(["Drive", "Lofi", "Chop", "Grain", "Vibe", "Scan", "Delay", "Space"], [178, 352, 526, 700, 1346, 1519, 1692, 1869], 161, 103),
      ...knobRow(
        ["Drive tone", "Drive mix", "Lofi bits", "Lofi noise", "Chop rate", "Chop depth", "Grain size", "Grain texture",
          "Vibe depth", "Vibe rate", "Scan frequency", "Scan motion", "Delay time", "Delay feedback", "Space size", "Space mix"],
        [143, 217, 318, 391, 492, 566, 665, 740, 1318, 1392, 1492, 1566, 1666, 1740, 1837, 1914], 293, 47),
      knob("Glide", 851, 302, 77),
      ...knobRow(["Time", "Output"], [955, 1095], 302, 77),
      toggle("Advanced", 1176, 277, 48, 50),
      ...boxRow("toggle", ["Module 1", "Module 2", "Module 3", "Module 4"], [974, 1009, 1044, 1079], 156, 30, 32),
    ]),
    design("Tape Salon", "brass", "#ffd88a", [234, 478, 1753, 211], wheels([81, 520, 59, 124], [156, 520, 54, 124]), [
      preset(785, 211, 437, 58),
      ...knobRow(["Drive", "Lofi", "Chop", "Vibe"], [1390, 1547, 1705, 1863], 170, 105),
      ...knobRow(["Grain", "Delay", "Scan", "Space"], [1390, 1547, 1705, 1863], 355, 105),
      ...knobRow(["Glide", "Time", "Output"], [788, 915, 1057], 358, 78),
      toggle("Advanced", 1180, 329, 54, 54),
    ]),
    design("Orange Works", "silver", "#ffb154", [271, 443, 1705, 248], wheels([97, 480, 63, 153], [185, 480, 64, 153]), [
      preset(707, 129, 638, 98),
      ...knobRow(["Drive", "Lofi", "Chop", "Vibe"], [273, 534, 1520, 1781], 170, 138),
      ...knobRow(["Grain", "Delay", "Scan", "Space"], [769, 940, 1107, 1280], 319, 87),
      ...knobRow(["Time", "Output"], [1523, 1669], 333, 69),
      toggle("Glide", 189, 313, 43, 47),
      toggle("Advanced", 1819, 310, 44, 50),
    ]),
    design("Polar Studio", "graphite", "#d9e7e2", [243, 398, 1709, 225], wheels([119, 430, 52, 126], [183, 430, 50, 126]), [
      preset(1018, 190, 286, 59),
      ...knobRow(MACROS, [1381, 1449, 1515, 1581, 1648, 1714, 1780, 1846], 211, 59),
      ...boxRow("fader", ["Glide", "Time", "Output"], [172, 240, 310], 110, 42, 213),
      toggle("Advanced", 385, 252, 37, 65),
      knob("Cutoff", 1049, 143, 79),
      knob("Resonance", 1284, 143, 79),
      knob("Attack", 1049, 303, 79),
      knob("Release", 1284, 303, 79),
      toggle("Effects enabled", 1838, 300, 36, 62),
    ]),
    design("Midnight Coachwork", "silver", "#e4dac5", [269, 400, 1710, 249], wheels([92, 440, 60, 155], [176, 440, 55, 155]), [
      preset(675, 198, 362, 57),
      knob("Drive", 239, 228, 147),
      ...knobRow(["Lofi", "Chop", "Vibe", "Grain", "Delay", "Scan", "Space"], [396, 544, 1134, 1231, 1328, 1461, 1561], 251, 76),
      knob("Output", 1713, 227, 149),
      knob("Glide", 1888, 142, 49),
      knob("Time", 1888, 226, 49),
      toggle("Advanced", 1867, 292, 42, 42),
    ]),
    design("Olive Field", "rubber", "#f3be56", [250, 404, 1723, 249], wheels([75, 444, 60, 143], [156, 444, 61, 143]), [
      preset(1508, 205, 337, 92),
      ...knobRow(MACROS, [562, 666, 768, 911, 1011, 1118, 1264, 1368], 247, 82),
      toggle("Glide", 176, 259, 38, 60),
      ...boxRow("fader", ["Time", "Output"], [252, 326], 259, 38, 60),
      toggle("Advanced", 402, 259, 38, 60),
    ]),
    design("Bordeaux Piano", "brass", "#f5d698", [287, 374, 1665, 236], wheels([117, 420, 64, 140], [201, 420, 64, 140]), [
      preset(889, 129, 453, 56),
      ...knobRow(MACROS, [827, 912, 995, 1077, 1160, 1243, 1326, 1409], 251, 64),
      knob("Glide", 694, 192, 128),
      knob("Time", 1540, 192, 125),
      knob("Output", 1711, 268, 61),
      toggle("Advanced", 1799, 243, 57, 51),
    ]),
    design("Space Age Pearl", "silver", "#ffb761", [240, 370, 1695, 239], wheels([80, 397, 52, 139], [160, 397, 52, 139]), [
      preset(653, 191, 482, 98),
      ...boxRow("fader", ["Drive", "Lofi", "Chop", "Vibe"], [166, 282, 398, 514], 174, 60, 114),
      ...knobRow(["Grain", "Delay", "Scan", "Space"], [1233, 1343, 1451, 1560], 244, 87),
      toggle("Glide", 1638, 216, 38, 62),
      box("fader", "Time", 1703, 216, 38, 62),
      knob("Output", 1818, 244, 83),
      toggle("Advanced", 1875, 224, 41, 41),
    ]),
    design("Graphite Architecture", "graphite", "#b6e4ee", [304, 404, 1672, 255], wheels([103, 437, 65, 160], [198, 437, 60, 160]), [
      preset(765, 175, 555, 88),
      ...boxRow("fader", ["Drive", "Lofi", "Chop", "Vibe"], [155, 272, 393, 516], 83, 47, 139),
      ...knobRow(["Grain", "Delay", "Scan", "Space"], [1473, 1602, 1731, 1860], 156, 94),
      toggle("Glide", 787, 316, 59, 34),
      box("fader", "Time", 1154, 319, 136, 29),
      box("fader", "Output", 1491, 319, 158, 29),
      toggle("Advanced", 1798, 319, 36, 36),
    ]),
    // Concentric pairs: an outer knob with a smaller inner knob above it, 7 to the left.
    design("Teak Broadcast", "brass", "#f4cc83", [300, 400, 1667, 261], wheels([125, 437, 65, 166], [204, 437, 65, 166]), [
      preset(878, 151, 313, 60),
      ...[["Lofi", "Drive", 249], ["Vibe", "Chop", 489], ["Delay", "Grain", 1566], ["Space", "Scan", 1806]].flatMap(([outer, inner, x]) => [
        knob(outer, x, 214, 172),
        knob(inner, x - 7, 190, 100, { inner: true }),
      ]),
      toggle("Glide", 743, 246, 42, 75),
      box("action", "Randomize", 891, 267, 40, 41),
      knob("Time", 1047, 291, 68),
      knob("Output", 1194, 286, 102),
      toggle("Advanced", 1320, 282, 35, 35),
    ]),
    design("Indigo Ceramic", "graphite", "#deeafa", [253, 400, 1723, 258], wheels([82, 447, 61, 147], [172, 447, 57, 147]), [
      preset(712, 165, 502, 62),
      knob("Effect selector", 258, 224, 183),
      ...selects([474, 578, 681, 787, 891, 995, 1100, 1203], 254, 63),
      knob("Effect amount", 1401, 238, 161),
      toggle("Glide", 1551, 205, 40, 69),
      ...knobRow(["Time", "Output"], [1684, 1805], 239, 95),
      toggle("Advanced", 1890, 235, 36, 36),
    ]),
    design("Amber Laboratory", "brass", "#ffb950", [262, 400, 1711, 261], wheels([74, 440, 54, 154], [155, 440, 56, 154]), [
      preset(126, 211, 344, 63),
      ...boxRow("fader", MACROS, [555, 670, 786, 902, 1017, 1133, 1248, 1364], 207, 48, 102),
      toggle("Glide", 1520, 198, 43, 82),
      ...knobRow(["Time", "Output"], [1672, 1800], 234, 99),
      toggle("Advanced", 1893, 235, 34, 35),
    ]),
    design("Silver Ribbon", "rubber", "#f4e6ce", [274, 315, 1688, 266], wheels([82, 357, 56, 166], [161, 357, 56, 166]), [
      preset(102, 182, 310, 57),
      toggle("Glide", 450, 151, 39, 65),
      knob("Time", 602, 172, 139),
      ...boxRow("ribbon", MACROS, [696, 812, 928, 1044, 1160, 1276, 1392, 1508], 149, 86, 66),
      knob("Output", 1690, 174, 143),
      toggle("Advanced", 1784, 162, 36, 36),
    ]),
  ];
})();
