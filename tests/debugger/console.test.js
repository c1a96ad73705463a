// The script console, the crash report and the loopback-only ports, against the real client.
'use strict';
const { test } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const net = require('node:net');
const os = require('node:os');
const { ConsoleClient } = require('./console-client');
const { markers, startClient, waitFor } = require('./harness');

const at = markers('game/lua/App/Game.lua');

test('console: results, printed lines, errors, multi-line chunks, Quit', async () => {
  const client = await startClient({ args: ['--console-port', '0'] });
  try {
    const c = await ConsoleClient.connect(client.consolePort);
    assert.deepEqual(await c.send('1+1'), { text: '= 2\n', prompt: '> ' });
    assert.deepEqual(await c.send('print("hello", 42) return "a", nil, true'),
      { text: 'hello\t42\n= a\tnil\ttrue\n', prompt: '> ' });
    const bad = await c.send('local = 3');
    assert.match(bad.text, /^error: console:1: .* near '='\n$/);
    assert.equal(bad.prompt, '> ');
    assert.deepEqual(await c.send('Tavrin.GameMgr ~= nil'), { text: '= true\n', prompt: '> ' });
    assert.match((await c.send('error("boom")')).text, /^error: (console:1: )?boom\n$/);
    // A chunk that is not finished asks for more lines.
    assert.deepEqual(await c.send('for i = 1, 2 do'), { text: '', prompt: '>> ' });
    assert.deepEqual(await c.send('print("line " .. i) end'), { text: 'line 1\nline 2\n', prompt: '> ' });
    // Chunks run between frames: the game's own loop has moved on between two reads.
    const a = Number((await c.send('package.loaded["App.Game"].last')).text.slice(2));
    await new Promise((r) => setTimeout(r, 150));
    const b = Number((await c.send('package.loaded["App.Game"].last')).text.slice(2));
    assert.ok(b > a, `${a} then ${b}`);
    // print goes back to the game's own once the chunk is done.
    assert.deepEqual(await c.send('print == nil'), { text: '= false\n', prompt: '> ' });
    c.socket.write('Engine.Quit(3)\n');
    const { code } = await client.exited;
    assert.equal(code, 3);
    c.close();
  } finally {
    client.kill();
  }
});

test('a native crash made by a script leaves a report with the signal and the script lines', async (t) => {
  const client = await startClient({ args: ['--console-port', '0'] });
  try {
    const c = await ConsoleClient.connect(client.consolePort);
    if ((await c.send('jit ~= nil')).text !== '= true\n') {
      t.skip('no FFI in this Lua VM');
      await c.send('Engine.Quit(0)');
      return;
    }
    // A statement, not an expression: "return Crash()" would be a tail call without its caller.
    c.socket.write('Crash() print("not reached")\n');
    const { signal } = await client.exited;
    assert.equal(signal, 'SIGSEGV');
    const m = client.stderr.match(/crash report written to (\S+)/);
    assert.ok(m, client.stderr);
    assert.ok(m[1].startsWith(client.cacheDir + '/crash-') && m[1].endsWith('.txt'), m[1]);
    const report = fs.readFileSync(m[1], 'utf8');
    assert.match(report, /^signal: SIGSEGV \(11\)$/m);
    assert.match(report, /^build: tavrin-client \d+\.\d+\.\d+ \(LuaJIT\)$/m);
    assert.match(report, /^crash reporter app id: a3f29c01d7$/m);
    assert.match(report, /native stack:\n {2}#0 0x/);
    assert.match(report, new RegExp(`App/Game\\.lua:${at.crash} in function 'Crash'`));
    assert.match(report, /console:1 in main chunk/);
    c.close();
  } finally {
    client.kill();
  }
});

// The addresses a listening socket of this process would answer on, from /proc/net/tcp.
function listeningAddresses(port) {
  const hex = port.toString(16).toUpperCase().padStart(4, '0');
  const found = [];
  for (const file of ['/proc/net/tcp', '/proc/net/tcp6']) {
    if (!fs.existsSync(file)) continue;
    for (const line of fs.readFileSync(file, 'utf8').split('\n').slice(1)) {
      const f = line.trim().split(/\s+/);
      if (f.length > 3 && f[3] === '0A' && f[1].endsWith(':' + hex)) found.push(f[1].split(':')[0]);
    }
  }
  return found;
}

function refused(port, host) {
  return new Promise((resolve) => {
    const s = net.connect(port, host);
    s.once('connect', () => { s.destroy(); resolve(false); });
    s.once('error', (e) => resolve(e.code === 'ECONNREFUSED'));
  });
}

test('the debugger and console ports listen on 127.0.0.1 only', async () => {
  const client = await startClient({ args: ['--debug-port', '0', '--console-port', '0'] });
  try {
    for (const port of [client.debuggerPort, client.consolePort]) {
      assert.deepEqual(listeningAddresses(port), ['0100007F'], `port ${port}`);
      const others = Object.values(os.networkInterfaces()).flat()
        .filter((i) => i.family === 'IPv4' && !i.internal).map((i) => i.address);
      for (const host of others) assert.ok(await refused(port, host), `${host}:${port} answered`);
    }
    const c = await ConsoleClient.connect(client.consolePort);
    c.socket.write('Engine.Quit(0)\n');
    assert.equal((await client.exited).code, 0);
  } finally {
    client.kill();
  }
});

test('a port in use is a start-up error', async () => {
  const first = await startClient({ args: ['--console-port', '0'] });
  try {
    const second = await startClient({ args: ['--console-port', String(first.consolePort)], wait: false });
    await waitFor(() => second.proc.exitCode !== null, 'the second client to exit');
    assert.equal(second.proc.exitCode, 2);
    assert.match(second.stderr, /cannot listen on 127\.0\.0\.1:\d+/);
  } finally {
    first.kill();
  }
});
