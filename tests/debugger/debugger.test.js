// The debugger driven through the real debug adapter protocol by the protocol's own test
// client, against the real client running a packed game.
'use strict';
const { test } = require('node:test');
const assert = require('node:assert/strict');
const { DebugClient } = require('@vscode/debugadapter-testsupport');
const { markers, startClient, startDevServer, waitFor } = require('./harness');

const GAME = 'App/Game.lua';
const at = markers('game/lua/App/Game.lua');
const remoteAt = markers('remote/Remote.lua');

// Stop events are queued from the start: one may come before the request that caused it
// has been answered.
async function attach(port) {
  const dc = new DebugClient('node', 'unused', 'lua');
  await dc.start(port);
  dc.stops = [];
  dc.on('stopped', (e) => dc.stops.push(e));
  await dc.initializeRequest({ adapterID: 'lua', linesStartAt1: true, columnsStartAt1: true });
  await dc.attachRequest({});
  return dc;
}

function nextStop(dc, ms) {
  return waitFor(() => dc.stops.shift(), 'a stop event', ms);
}

async function stoppedAt(dc, reason) {
  const e = await nextStop(dc, 10000);
  assert.equal(e.body.reason, reason, JSON.stringify(e.body));
  const st = await dc.stackTraceRequest({ threadId: 1 });
  return { event: e, frames: st.body.stackFrames };
}

async function evaluate(dc, expression, frameId) {
  const r = await dc.evaluateRequest({ expression, frameId, context: 'repl' });
  return r.body.result;
}

async function variable(dc, reference, name) {
  const r = await dc.variablesRequest({ variablesReference: reference });
  const v = r.body.variables.find((x) => x.name === name);
  assert.ok(v, `no variable ${name} among ${r.body.variables.map((x) => x.name)}`);
  return v;
}

// No stop event arrives within `ms`.
async function noStop(dc, ms = 400) {
  await assert.rejects(nextStop(dc, ms));
}

async function quit(dc, client) {
  await evaluate(dc, 'Engine.Quit(0)');
  const { code } = await client.exited;
  assert.equal(code, 0, client.stderr);
}

test('a breakpoint in a bundle script: stack, variables, evaluate, steps, continue, detach', async () => {
  const client = await startClient({ args: ['--debug-port', '0'] });
  try {
    const dc = await attach(client.debuggerPort);
    await dc.setBreakpointsRequest({ source: { path: GAME }, breakpoints: [{ line: at.tick }] });
    await dc.configurationDoneRequest();
    let { frames } = await stoppedAt(dc, 'breakpoint');
    assert.equal(frames[0].source.path, GAME);
    assert.equal(frames[0].line, at.tick);
    assert.equal(frames[0].name, 'tick');
    assert.ok(frames.some((f) => f.source && f.source.path === 'UpdateEnter.lua'), JSON.stringify(frames));

    const top = frames[0].id;
    assert.equal(await evaluate(dc, '1+1', top), '2');
    const before = Number(await evaluate(dc, 'frames', top));
    assert.ok(before >= 0);

    // Upvalues, and a table expanded one level at a time.
    const scopes = (await dc.scopesRequest({ frameId: top })).body.scopes;
    assert.deepEqual(scopes.map((s) => s.name), ['Locals', 'Upvalues', 'Globals']);
    const upvalues = scopes.find((s) => s.name === 'Upvalues').variablesReference;
    const owner = await variable(dc, upvalues, 'owner');
    assert.ok(owner.variablesReference > 0);
    assert.equal((await variable(dc, owner.variablesReference, 'name')).value, '"hero"');
    const stats = await variable(dc, owner.variablesReference, 'stats');
    assert.equal((await variable(dc, stats.variablesReference, 'hp')).value, '30');
    const globals = scopes.find((s) => s.name === 'Globals').variablesReference;
    assert.equal((await variable(dc, globals, 'Tavrin')).type, 'table');

    // Step over to the call, into double, out again.
    await dc.nextRequest({ threadId: 1 });
    ({ frames } = await stoppedAt(dc, 'step'));
    assert.equal(frames[0].line, at.call);
    await dc.stepInRequest({ threadId: 1 });
    ({ frames } = await stoppedAt(dc, 'step'));
    assert.equal(frames[0].name, 'double');
    assert.equal(frames[0].line, at.double);
    const locals = (await dc.scopesRequest({ frameId: frames[0].id })).body.scopes[0].variablesReference;
    assert.equal((await variable(dc, locals, 'x')).value, String(before + 1));
    await dc.stepOutRequest({ threadId: 1 });
    ({ frames } = await stoppedAt(dc, 'step'));
    assert.equal(frames[0].name, 'tick');
    assert.ok([at.call, at.after].includes(frames[0].line), `line ${frames[0].line}`);

    // Continue: the breakpoint stops the next frame again.
    await dc.continueRequest({ threadId: 1 });
    ({ frames } = await stoppedAt(dc, 'breakpoint'));
    assert.equal(Number(await evaluate(dc, 'frames', frames[0].id)), before + 1);

    // Without breakpoints the game runs on; evaluation then sees the globals.
    await dc.setBreakpointsRequest({ source: { path: GAME }, breakpoints: [] });
    await dc.continueRequest({ threadId: 1 });
    await noStop(dc);
    await dc.disconnectRequest({});
    await dc.stop();

    // Detached, the game goes on; a new client can attach again.
    const again = await attach(client.debuggerPort);
    // The coroutine functions the debugger follows keep their behaviour.
    assert.equal(await evaluate(again, 'local f = coroutine.wrap(function(a) local b = coroutine.yield(a + 1) return b * 2 end) return f(1), f(5)'), '2, 10');
    assert.equal(await evaluate(again, 'local co = coroutine.create(function() coroutine.yield(7) end) return coroutine.resume(co)'), 'true, 7');
    assert.match(await evaluate(again, 'return pcall(coroutine.wrap(function() error("inside") end))'), /^false, ".*inside"$/);
    const a = Number(await evaluate(again, 'package.loaded["App.Game"].last'));
    await new Promise((r) => setTimeout(r, 200));
    const b = Number(await evaluate(again, 'package.loaded["App.Game"].last'));
    assert.ok(b > a, `${a} then ${b}`);
    await quit(again, client);
  } finally {
    client.kill();
  }
});

test('a breakpoint in a script from the script server', async () => {
  const dev = await startDevServer();
  const client = await startClient({
    args: ['--debug-port', '0'],
    env: { TEST_SCRIPT_URL: `http://127.0.0.1:${dev.http}/lua/` },
  });
  try {
    const dc = await attach(client.debuggerPort);
    // Front ends send the file's own path; it matches the script name at its end.
    const source = { path: '/home/dev/game/remote/Remote.lua' };
    await dc.setBreakpointsRequest({ source, breakpoints: [{ line: remoteAt.remote }] });
    await dc.configurationDoneRequest();
    const { frames } = await stoppedAt(dc, 'breakpoint');
    assert.equal(frames[0].source.path, 'Remote.lua');
    assert.equal(frames[0].line, remoteAt.remote);
    assert.equal(await evaluate(dc, 'type(Remote.ticks)', frames[0].id), '"number"');
    await dc.setBreakpointsRequest({ source, breakpoints: [] });
    await dc.continueRequest({ threadId: 1 });
    await quit(dc, client);
  } finally {
    client.kill();
    dev.stop();
  }
});

test('breakpoints in a TCP callback and in a coroutine', async () => {
  const dev = await startDevServer();
  const client = await startClient({ args: ['--debug-port', '0'] });
  try {
    const dc = await attach(client.debuggerPort);
    await dc.setBreakpointsRequest({ source: { path: GAME }, breakpoints: [{ line: at.tcp }, { line: at.coroutine }] });
    await dc.configurationDoneRequest();
    await evaluate(dc, `connectTo = ${dev.tcp}; startWorker = true`);
    const seen = {};
    for (let i = 0; i < 2; ++i) {
      const { frames } = await stoppedAt(dc, 'breakpoint');
      const line = frames[0].line;
      if (line === at.tcp) {
        // Stopped inside the connect event (102); the network thread is not held up meanwhile.
        assert.equal(await evaluate(dc, 'code', frames[0].id), '102');
        await new Promise((r) => setTimeout(r, 200));
        seen.tcp = true;
      } else {
        assert.equal(line, at.coroutine);
        assert.equal(frames[0].name, `function <App/Game.lua:${at.worker}> (coroutine)`);
        assert.equal(await evaluate(dc, 'step', frames[0].id), 'nil');
        seen.coroutine = true;
      }
      await dc.continueRequest({ threadId: 1 });
    }
    assert.deepEqual(seen, { tcp: true, coroutine: true });
    assert.equal(await evaluate(dc, 'package.loaded["App.Game"].tcpEvent'), '102');
    assert.equal(await evaluate(dc, 'package.loaded["App.Game"].workerDone'), '"resumed"');
    await quit(dc, client);
  } finally {
    client.kill();
    dev.stop();
  }
});

test('stops on a script error when asked to', async () => {
  const client = await startClient({ args: ['--debug-port', '0'] });
  try {
    const dc = await attach(client.debuggerPort);
    await dc.setExceptionBreakpointsRequest({ filters: ['error'] });
    await dc.configurationDoneRequest();
    await evaluate(dc, 'triggerError = true');
    const { event, frames } = await stoppedAt(dc, 'exception');
    assert.match(event.body.text, /attempt to index/);
    assert.equal(frames[0].source.path, GAME);
    assert.equal(frames[0].line, at.error);
    assert.equal(await evaluate(dc, 'missing', frames[0].id), 'nil');
    await dc.continueRequest({ threadId: 1 });
    // The error is reported as before and the game goes on.
    await waitFor(() => /attempt to index/.test(client.stderr), 'the error in the log');
    await quit(dc, client);
  } finally {
    client.kill();
  }
});

test('conditions, hit counts and log points', async () => {
  const client = await startClient({ args: ['--debug-port', '0'] });
  try {
    const dc = await attach(client.debuggerPort);
    await dc.configurationDoneRequest();
    await dc.setBreakpointsRequest({ source: { path: GAME }, breakpoints: [{ line: at.double, condition: 'x % 5 == 0' }] });
    let { frames } = await stoppedAt(dc, 'breakpoint');
    assert.equal(Number(await evaluate(dc, 'x', frames[0].id)) % 5, 0);

    const start = Number(await evaluate(dc, 'frames', frames[1].id));
    await dc.setBreakpointsRequest({ source: { path: GAME }, breakpoints: [{ line: at.after, hitCondition: '>= 3' }] });
    await dc.continueRequest({ threadId: 1 });
    ({ frames } = await stoppedAt(dc, 'breakpoint'));
    // Hit 1 is the rest of this frame, hits 2 and 3 the next two frames.
    assert.equal(Number(await evaluate(dc, 'frames', frames[0].id)), start + 2);

    const lines = [];
    dc.on('output', (e) => lines.push(e.body.output));
    await dc.setBreakpointsRequest({ source: { path: GAME }, breakpoints: [{ line: at.tick, logMessage: 'frame {frames + 1}' }] });
    await dc.continueRequest({ threadId: 1 });
    await waitFor(() => lines.length >= 3, 'three log lines');
    await noStop(dc, 200);
    const numbers = lines.slice(0, 3).map((l) => Number(l.match(/^frame (\d+)\n$/)[1]));
    assert.deepEqual(numbers, [numbers[0], numbers[0] + 1, numbers[0] + 2]);
    await quit(dc, client);
  } finally {
    client.kill();
  }
});

test('pause stops the running game at its next script line', async () => {
  const client = await startClient({ args: ['--debug-port', '0'] });
  try {
    const dc = await attach(client.debuggerPort);
    await dc.configurationDoneRequest();
    await dc.pauseRequest({ threadId: 1 });
    const { frames } = await stoppedAt(dc, 'pause');
    assert.ok(frames.length > 0);
    await dc.continueRequest({ threadId: 1 });
    await noStop(dc, 200);
    await quit(dc, client);
  } finally {
    client.kill();
  }
});
