// Every wait of a page test ends at a deadline of its own: a wait that would never end fails its test,
// naming what it waited for, and the tests after it in the file still run. The limit is far above
// the longest single wait seen on a machine loaded to 35 on 8 cores.
export const waitLimitMs = 120_000;

const seconds = (ms) => `${ms / 1000} s`;
const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// What a wait was for, as its failure names it: a function's source, on one line and shortened.
export function described(what) {
  const text = String(what).replace(/\s+/g, ' ');
  return text.length > 200 ? text.slice(0, 197) + '...' : text;
}

// Settles as promise does, or fails naming what was awaited once limitMs has passed.
export async function withDeadline(promise, what, limitMs = waitLimitMs) {
  let timer;
  const expired = new Promise((resolve, reject) => {
    timer = setTimeout(() => reject(new Error(`no end within ${seconds(limitMs)} to ${described(what)}`)), limitMs);
  });
  try {
    return await Promise.race([promise, expired]);
  } finally {
    clearTimeout(timer);
  }
}

// Asks check() again until it gives something truthy: the page's calls reach the harness on their own
// time. An error from check() ends the wait.
export async function eventually(check) {
  const end = Date.now() + waitLimitMs;
  for (;;) {
    const result = await check();
    if (result) return result;
    if (Date.now() >= end) throw new Error(`not true within ${seconds(waitLimitMs)}: ${described(check)}`);
    await pause(20);
  }
}

// Runs check() again until it returns without throwing; past the deadline its last error is the
// failure.
export async function eventuallyPasses(check) {
  const end = Date.now() + waitLimitMs;
  for (;;) {
    try {
      return await check();
    } catch (error) {
      if (Date.now() >= end) throw error;
    }
    await pause(50);
  }
}
