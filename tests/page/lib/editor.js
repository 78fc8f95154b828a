// The editor's own start page against the real processor, once the bridge has had its init answer,
// set window.Engine and applied the first snapshot.
import { startHarness } from './harness.js';
import { openView } from './view.js';

export const presetSelect = '.control.preset select';

// userFolder: user presets and ratings from there, so that a test's stars and saves stay its own.
// path: another page under the resource root in place of the start page.
export async function openEditor(t, { userFolder, path, viewport, before } = {}) {
  const harness = await startHarness(t);
  if (userFolder && !(await harness.userFolder(userFolder))) throw new Error(`no user folder at ${userFolder}`);
  const view = await openView(t, { harness, viewport });
  if (before) await before(view);
  await view.open(path);
  await view.until((select) => window.Engine && document.querySelector(select).options.length > 1
                              && document.getElementById('feedback').textContent.includes('dBFS'), presetSelect);
  await view.uncovered();
  return { harness, view };
}

// The argument lists of the page's calls of one command, from call number `since` on.
export async function sent(harness, command, since = 0) {
  return (await harness.calls()).slice(since).filter((args) => args[0] === command);
}
export const callCount = async (harness) => (await harness.calls()).length;

// Waits for what the page's calls do, which reach the harness on their own time.
export { eventually } from './deadline.js';
