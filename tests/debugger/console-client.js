// A line client for the script console: sends a line, reads up to the next prompt.
'use strict';
const net = require('node:net');

class ConsoleClient {
  static connect(port, host = '127.0.0.1') {
    return new Promise((resolve, reject) => {
      const c = new ConsoleClient();
      c.socket = net.connect(port, host);
      c.buffer = '';
      c.waiters = [];
      c.socket.on('data', (d) => { c.buffer += d; c.wake(); });
      c.socket.on('close', () => { c.closed = true; c.wake(); });
      c.socket.once('error', reject);
      c.socket.once('connect', async () => { await c.reply(); resolve(c); });
    });
  }
  wake() { for (const w of this.waiters.splice(0)) w(); }
  // The text before the next prompt ("> " or ">> ").
  async reply() {
    for (;;) {
      if (this.buffer.endsWith('> ')) {
        const prompt = this.buffer.endsWith('>> ') ? '>> ' : '> ';
        const text = this.buffer.slice(0, this.buffer.length - prompt.length);
        this.buffer = '';
        return { text, prompt };
      }
      if (this.closed) return { text: this.buffer, prompt: null };
      await new Promise((r) => this.waiters.push(r));
    }
  }
  async send(line) {
    this.socket.write(line + '\n');
    return this.reply();
  }
  close() { this.socket.destroy(); }
}

module.exports = { ConsoleClient };
