// Cost of the Advanced panel's field refresh in headless Chromium, the panel hidden as this edition
// keeps it: the bridge runs it after every write and every applied poll (14 times a second). Per tab:
// a refresh when nothing changed (and how many DOM nodes it touched), and one after every field's
// value moved. The panel's data come from the real processor through the harness program.
// Usage: node bench/page-advanced-refresh.mjs [refreshes]   (after scripts/build.sh and tests/page/install.sh)
import { startHarness } from '../tests/page/lib/harness.js';
import { openView, root } from '../tests/page/lib/view.js';

const refreshes = Number(process.argv[2]) || 2000;

// Runs in the page: times refreshes of the current tab, unchanged and with every value moved. The
// page clock ticks in 100 µs steps, so refreshes are timed in batches and the batch mean is kept.
function measure(count) {
  const BATCH = 50;
  const panel = window.panel;
  const values = window.bridge.values;
  const ids = Object.keys(values);
  const sets = Array.from({ length: 16 }, (_, k) => Object.fromEntries(ids.map((id, j) => [id, ((k * 7919 + j * 104729) % 1000) / 1000])));
  const batches = (work) => {
    const means = [];
    for (let b = 0; b < count / BATCH; b++) {
      const start = performance.now();
      for (let i = 0; i < BATCH; i++) work(b * BATCH + i);
      means.push((performance.now() - start) / BATCH);
    }
    means.sort((a, b) => a - b);
    return { median: means[means.length >> 1], worst: means.at(-1) };
  };
  panel.updateFields();
  const watch = new MutationObserver(() => {});
  watch.observe(document.getElementById('advanced'), { subtree: true, attributes: true, childList: true, characterData: true });
  const unchanged = batches(() => panel.updateFields());
  const touched = watch.takeRecords().length;
  watch.disconnect();
  const setting = batches((i) => Object.assign(values, sets[i % sets.length]));
  const moved = batches((i) => { Object.assign(values, sets[i % sets.length]); panel.updateFields(); });
  return {
    fields: document.querySelectorAll('#advanced .adv-field').length, unchanged, touched,
    moved: { median: Math.max(0, moved.median - setting.median), worst: moved.worst },
  };
}

const context = { after: (fn) => cleanups.push(fn) };
const cleanups = [];
const rows = [];
try {
  const harness = await startHarness(context);
  for (const [label, rack, tab] of [['Synthesis', true, 0], ['Modulation', true, 1], ['Effects, rack', true, 2], ['Effects, no rack', false, 2]]) {
    const view = await openView(context, { harness });
    await view.page.goto(root + 'fixtures/advanced.html?design=3', { waitUntil: 'domcontentloaded' });
    await view.until(() => window.startBridge !== undefined);
    await view.page.evaluate((r) => window.startBridge({ rack: r }), rack);
    await view.page.evaluate((i) => {
      window.panel.showTab(i);
      document.querySelectorAll('#advanced .adv-more').forEach((button) => button.click());
      document.getElementById('advanced').hidden = true;
    }, tab);
    rows.push([label, await view.page.evaluate(measure, refreshes)]);
    await view.context.close();
  }
} finally {
  for (const cleanup of cleanups.reverse()) await cleanup();
}
const ms = ({ median, worst }) => `median ${(median * 1000).toFixed(1)} µs, worst batch ${(worst * 1000).toFixed(1)} µs`;
console.log(`Advanced panel field refresh, hidden panel, headless Chromium, ${refreshes} refreshes per case, means of batches of 50:`);
for (const [label, { fields, unchanged, touched, moved }] of rows) {
  console.log(`  ${label} (${fields} fields): unchanged ${ms(unchanged)}, ${touched} DOM changes; every value moved ${ms(moved)}`);
}
