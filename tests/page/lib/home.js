// A home of its own for a program the tests start, its XDG folders inside: the settings, caches and
// font caches it writes stay out of the home of whoever runs the tests.
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

// Gives {path, environment, remove}: the environment to start the program with, and remove() for once it
// has ended.
export async function privateHome() {
  const path = await mkdtemp(join(tmpdir(), 'marivelt-page-home-'));
  const environment = {
    ...process.env,
    HOME: path,
    XDG_CONFIG_HOME: join(path, '.config'),
    XDG_CACHE_HOME: join(path, '.cache'),
    XDG_DATA_HOME: join(path, '.local', 'share'),
    XDG_STATE_HOME: join(path, '.local', 'state'),
  };
  return { path, environment, remove: () => rm(path, { recursive: true, force: true }) };
}
