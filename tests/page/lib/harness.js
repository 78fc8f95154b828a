// The native harness program, driven over JSON lines: a real processor and the real editor, or,
// with pageOnly, just the page archive and the web view's start-up scripts.
import { spawn } from 'node:child_process';
import { createInterface } from 'node:readline';
import { existsSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { privateHome } from './home.js';
import { waitLimitMs, withDeadline } from './deadline.js';

const builtHarness = fileURLToPath(new URL('../../../build/tests/MariveltPageHarness', import.meta.url));

export function harnessProgram() {
  const program = process.env.MARIVELT_PAGE_HARNESS || builtHarness;
  if (!existsSync(program))
    throw new Error(`no harness program at ${program}: build first, or set MARIVELT_PAGE_HARNESS`);
  return program;
}

export class Harness {
  constructor(child) {
    this.child = child;
    this.scripts = [];        // what the web view runs at document start, in order
    this.startUrl = null;     // where the editor sends the page
    this.pending = new Map();
    this.nextSeq = 1;
    this.evaluateListener = () => {};
    this.exited = new Promise((resolve) => child.once('exit', resolve));
    // A harness that ends while a test waits on it fails that test at once.
    this.exited.then((code) => {
      for (const { fail, verb } of this.pending.values())
        fail(this.closing ? null : new Error(`the harness exited (${code}) before it answered "${verb}"`));
      this.pending.clear();
    });
    this.ready = new Promise((resolve, reject) => {
      this.exited.then((code) => reject(new Error(`harness exited (${code}) before it was ready`)));
      createInterface({ input: child.stdout }).on('line', (line) => {
        // A harness ended in the middle of a long reply leaves a cut last line: nobody waits for it.
        let message;
        try {
          message = JSON.parse(line);
        } catch {
          return;
        }
        this.receive(message, resolve);
      });
    });
  }

  receive(message, markReady) {
    if (message.event === 'ready') markReady();
    else if (message.event === 'script') this.scripts.push(message.text);
    else if (message.event === 'navigate') this.startUrl = message.url;
    else if (message.event === 'evaluate') this.evaluateListener(message.script);
    else if (this.pending.has(message.seq)) {
      this.pending.get(message.seq).answer(message.result);
      this.pending.delete(message.seq);
    }
  }

  // Sends one verb; resolves with its result, or fails when no answer comes within the deadline.
  request(verb, fields = {}) {
    const seq = this.nextSeq++;
    // A page still running while its test ends may post after the harness closed: nothing answers.
    if (this.closing) return new Promise(() => {});
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => {
        this.pending.delete(seq);
        reject(new Error(`the harness did not answer "${verb}" within ${waitLimitMs / 1000} s`));
      }, waitLimitMs);
      const answer = (result) => { clearTimeout(timer); resolve(result); };
      // Closed on purpose, the harness leaves a request neither answered nor failed.
      const fail = (error) => { clearTimeout(timer); if (error) reject(error); };
      this.pending.set(seq, { verb, answer, fail });
      this.child.stdin.write(JSON.stringify({ seq, verb, ...fields }) + '\n', (error) => error && fail(error));
    });
  }

  // Each script the web view sends to the page to deliver a native function's result.
  onEvaluate(listener) { this.evaluateListener = listener; }

  // A page resource: {mimeType, body: Buffer} or null when the provider has none.
  async resource(path) {
    const found = await this.request('resource', { path });
    return found && { mimeType: found.mimeType, body: Buffer.from(found.body, 'base64') };
  }

  post(message) { return this.request('post', { message }); }
  blocks(count, midi = []) { return this.request('blocks', { count, midi }); }
  param(id) { return this.request('param', { id }); }
  setParam(id, value) { return this.request('setParam', { id, value }); }
  gestures({ clear = false } = {}) { return this.request('gestures', { clear }); }
  log() { return this.request('log'); }
  // The page's calls of the native functions, as argument lists in order.
  async calls() {
    return (await this.log()).filter((entry) => entry.kind === 'call').map((entry) => entry.detail.params);
  }
  size() { return this.request('size'); }
  closeEditor() { return this.request('closeEditor'); }
  userFolder(path) { return this.request('userFolder', { path }); }
  dropNextCompletion() { return this.request('dropNextCompletion'); }

  async close() {
    this.closing = true;
    if (this.child.exitCode !== null || this.child.signalCode !== null) return;
    this.child.stdin.end();
    const timer = setTimeout(() => this.child.kill('SIGKILL'), 5000);
    await this.exited;
    clearTimeout(timer);
  }
}

// Starts a harness for the test t, in a home of its own, and ends it when the test ends, passed or failed.
export async function startHarness(t, { pageOnly = false } = {}) {
  const home = await privateHome();
  const child = spawn(harnessProgram(), pageOnly ? ['--page-only'] : [],
                      { stdio: ['pipe', 'pipe', 'inherit'], env: home.environment });
  const harness = new Harness(child);
  t.after(async () => {
    await harness.close();
    await home.remove();
  });
  await withDeadline(harness.ready, 'start the harness');
  return harness;
}
