// Starts the real programs for the debugger and console tests: tavrin-pack packs the test
// game once, tavrin-devserver serves the script server and a TCP game server, tavrin-client
// runs the package with its debugger and console ports.
'use strict';
const { spawn, spawnSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const here = __dirname;
const programs = {
  client: process.env.TAVRIN_CLIENT,
  pack: process.env.TAVRIN_PACK,
  devserver: process.env.TAVRIN_DEVSERVER,
};
for (const [name, file] of Object.entries(programs)) {
  if (!file) throw new Error(`set TAVRIN_${name.toUpperCase()} to the ${name} program`);
}

function tempDir(prefix) {
  return fs.mkdtempSync(path.join(os.tmpdir(), prefix));
}

// Line numbers of the "-- @name" markers of a script of the test game.
function markers(relative) {
  const text = fs.readFileSync(path.join(here, relative), 'utf8');
  const lines = {};
  text.split('\n').forEach((line, i) => {
    const m = line.match(/-- @(\w+)/);
    if (m) lines[m[1]] = i + 1;
  });
  return lines;
}

let packed;
function packGame() {
  if (packed) return packed;
  const out = path.join(tempDir('tavrin-dbg-pkg-'), 'data');
  const r = spawnSync(programs.pack, ['--quiet', '--out', out, path.join(here, 'game')], { encoding: 'utf8' });
  if (r.status !== 0) throw new Error(`tavrin-pack failed: ${r.stderr}`);
  packed = out;
  return out;
}

function waitFor(predicate, what, timeoutMs = 10000) {
  return new Promise((resolve, reject) => {
    const started = Date.now();
    const poll = () => {
      const value = predicate();
      if (value) return resolve(value);
      if (Date.now() - started > timeoutMs) return reject(new Error(`timed out waiting for ${what}`));
      setTimeout(poll, 20);
    };
    poll();
  });
}

async function startDevServer() {
  const dir = tempDir('tavrin-dbg-dev-');
  const portFile = path.join(dir, 'ports');
  const proc = spawn(programs.devserver, ['--quiet', '--script-dir', path.join(here, 'remote'), '--port-file', portFile],
    { stdio: ['ignore', 'ignore', 'inherit'] });
  const ports = await waitFor(() => {
    if (!fs.existsSync(portFile)) return null;
    const text = fs.readFileSync(portFile, 'utf8');
    const http = text.match(/http=(\d+)/), tcp = text.match(/tcp=(\d+)/);
    return http && tcp ? { http: Number(http[1]), tcp: Number(tcp[1]) } : null;
  }, 'the dev server ports');
  return { ...ports, stop: () => proc.kill('SIGTERM') };
}

// Runs the client on the packed game; resolves once the asked ports are announced.
async function startClient({ args = [], env = {}, wait = true } = {}) {
  const root = tempDir('tavrin-dbg-run-');
  const proc = spawn(programs.client, [
    '--data-dir', packGame(), '--persistent-dir', path.join(root, 'persistent'),
    '--cache-dir', path.join(root, 'cache'), '--platform', 'linux-player', '--realtime', ...args],
  { env: { ...process.env, ...env }, stdio: ['ignore', 'pipe', 'pipe'] });
  const client = { proc, root, cacheDir: path.join(root, 'cache'), stderr: '', stdout: '' };
  proc.stderr.on('data', (d) => { client.stderr += d; });
  proc.stdout.on('data', (d) => { client.stdout += d; });
  client.exited = new Promise((resolve) => proc.on('exit', (code, signal) => resolve({ code, signal })));
  const wanted = [];
  if (args.includes('--debug-port')) wanted.push('debugger');
  if (args.includes('--console-port')) wanted.push('console');
  for (const what of wait ? wanted : []) {
    const m = await waitFor(() => client.stderr.match(new RegExp(`${what} on 127\\.0\\.0\\.1:(\\d+)`)), `the ${what} port`);
    client[`${what}Port`] = Number(m[1]);
  }
  client.kill = () => { if (proc.exitCode === null && proc.signalCode === null) proc.kill('SIGKILL'); };
  return client;
}

module.exports = { markers, startClient, startDevServer, waitFor, packGame };
