'use strict';
// The desk in the browser: the program's screen on a canvas, keys to the program.

const PALETTE = [0x000000, 0x0000aa, 0x00aa00, 0x00aaaa, 0xaa0000, 0xaa00aa, 0xaa5500, 0xaaaaaa,
                 0x555555, 0x5555ff, 0x55ff55, 0x55ffff, 0xff5555, 0xff55ff, 0xffff55, 0xffffff];
const W = 640, H = 480;

// Keys without text, as the window maps them: extended keys are scan code | 0x80.
const KEYS = {
  Backspace: 8, Tab: 9, Enter: 13, Escape: 27,
  F1: 187, F2: 188, F3: 189, F4: 190, F5: 191, F6: 192, F7: 193, F8: 194, F9: 195, F10: 196,
  Home: 199, ArrowUp: 200, PageUp: 201, ArrowLeft: 203, ArrowRight: 205, End: 207,
  ArrowDown: 208, PageDown: 209, Insert: 210, Delete: 211,
};
const TABLET_KEYS = [['F1', 'F1'], ['F2', 'F2'], ['F3', 'F3'], ['F4', 'F4'], ['F5', 'F5'], ['F6', 'F6'],
  ['F7', 'F7'], ['F8', 'F8'], ['F9', 'F9'], ['F10', 'F10'], ['Esc', 'Escape'], ['↑', 'ArrowUp'],
  ['↓', 'ArrowDown'], ['←', 'ArrowLeft'], ['→', 'ArrowRight'], ['Ins', 'Insert'], ['Del', 'Delete'],
  ['PgUp', 'PageUp'], ['PgDn', 'PageDown'], ['Enter', 'Enter']];

const screen = document.getElementById('screen');
const cursorCanvas = document.getElementById('cursor');
const typing = document.getElementById('typing');
const status = document.getElementById('status');
const ctx = screen.getContext('2d');
const cursorCtx = cursorCanvas.getContext('2d');
const indexes = new Uint8Array(W * H);
const image = ctx.createImageData(W, H);
let socket = null;
let cursor = { x: 0, y: 0, width: 0, visible: false };
let ended = false;
let retries = 0;
let frames = Promise.resolve();
let audio = null, oscillator = null;
// What a test (or a curious user at the console) may ask of the page.
const page = {
  framesDrawn: 0,
  // Beeps the program started, heard or not (a page without a gesture yet has no audio).
  tonesStarted: 0,
  // Drops the connection as a network would; the page comes back by itself.
  cut() { if (socket) socket.close(); },
  // Whether the canvas shows exactly the image at this address, pixel for pixel.
  async sameAs(url) {
    const img = new Image();
    img.src = url;
    await img.decode();
    const c = document.createElement('canvas');
    c.width = W; c.height = H;
    const other = c.getContext('2d');
    other.drawImage(img, 0, 0);
    const a = ctx.getImageData(0, 0, W, H).data, b = other.getImageData(0, 0, W, H).data;
    let differ = 0;
    for (let i = 0; i < a.length; i += 4) {
      if (a[i] !== b[i] || a[i + 1] !== b[i + 1] || a[i + 2] !== b[i + 2]) differ++;
    }
    return differ;
  },
  ended() { return ended; },
  status() { return status.textContent; },
};
window.deskPage = page;

function rgbaOf(i) { const c = PALETTE[i & 15]; return [c >> 16, (c >> 8) & 255, c & 255]; }

function fitScale() {
  const keys = document.getElementById('keys').offsetHeight + 60;
  const f = Math.max(1, Math.floor(Math.min(window.innerWidth / W, (window.innerHeight - keys) / H)));
  for (const c of [screen, cursorCanvas]) { c.style.width = (W * f) + 'px'; c.style.height = (H * f) + 'px'; }
}

async function inflate(bytes) {
  const stream = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('deflate'));
  return new Uint8Array(await new Response(stream).arrayBuffer());
}

function drawRect(x, y, w, h, pixels) {
  const data = image.data;
  for (let row = 0; row < h; ++row) {
    for (let col = 0; col < w; ++col) {
      const i = pixels[row * w + col];
      const at = (y + row) * W + x + col;
      indexes[at] = i;
      const [r, g, b] = rgbaOf(i);
      data[at * 4] = r; data[at * 4 + 1] = g; data[at * 4 + 2] = b; data[at * 4 + 3] = 255;
    }
  }
  ctx.putImageData(image, 0, 0, x, y, w, h);
  drawCursor();
}

// The text cursor over the screen, never in it: rows 14 and 15 of its cell, inverted.
function drawCursor() {
  cursorCtx.clearRect(0, 0, W, H);
  if (!cursor.visible) return;
  for (let y = cursor.y + 14; y < cursor.y + 16 && y < H; ++y) {
    for (let x = cursor.x; x < cursor.x + cursor.width && x < W; ++x) {
      const [r, g, b] = rgbaOf(indexes[y * W + x] ^ 15);
      cursorCtx.fillStyle = `rgb(${r},${g},${b})`;
      cursorCtx.fillRect(x, y, 1, 1);
    }
  }
}

function tone(hz) {
  if (!audio) return;
  if (oscillator) { oscillator.stop(); oscillator = null; }
  if (hz > 18) {
    oscillator = audio.createOscillator();
    oscillator.type = 'square';
    oscillator.frequency.value = hz;
    const gain = audio.createGain();
    gain.gain.value = 0.05;
    oscillator.connect(gain).connect(audio.destination);
    oscillator.start();
  }
}

function u16(b, at) { return b[at] | (b[at + 1] << 8); }

function onMessage(event) {
  if (typeof event.data === 'string') {
    const note = JSON.parse(event.data);
    if (note.download) { download(note.download); refreshFiles(); }
    if (note.ended) { ended = true; status.textContent = '桌面已结束：' + note.ended; }
    return;
  }
  const b = new Uint8Array(event.data);
  const type = String.fromCharCode(b[0]);
  if (type === 'F') {
    const x = u16(b, 1), y = u16(b, 3), w = u16(b, 5), h = u16(b, 7);
    const packed = b.subarray(9);
    // Frames are drawn in the order they came.
    frames = frames.then(() => inflate(packed)).then((pixels) => {
      drawRect(x, y, w, h, pixels);
      page.framesDrawn++;
    });
  } else if (type === 'C') {
    cursor = { x: u16(b, 1), y: u16(b, 3), width: u16(b, 5), visible: b[7] !== 0 };
    frames = frames.then(drawCursor);
  } else if (type === 'B') {
    const hz = b[1] | (b[2] << 8) | (b[3] << 16) | (b[4] << 24);
    if (hz > 18) page.tonesStarted++;
    tone(hz);
  } else if (type === 'H') {
    // A refused character, named until the next key.
    status.textContent = new TextDecoder().decode(b.subarray(1));
    page.hintShown = true;
  }
}

function send(type, payload) {
  if (!socket || socket.readyState !== WebSocket.OPEN) return;
  const out = new Uint8Array(1 + payload.length);
  out[0] = type.charCodeAt(0);
  out.set(payload, 1);
  socket.send(out);
}
function clearHint() {
  if (!page.hintShown) return;
  page.hintShown = false;
  status.textContent = '';
}
function sendKey(code) { clearHint(); send('K', new Uint8Array([code & 255, code >> 8])); }
function sendText(text) { if (text) send('T', new TextEncoder().encode(text)); }

function connect() {
  const scheme = location.protocol === 'https:' ? 'wss://' : 'ws://';
  socket = new WebSocket(scheme + location.host + '/desk');
  socket.binaryType = 'arraybuffer';
  socket.onopen = () => { retries = 0; status.textContent = ''; };
  socket.onmessage = onMessage;
  socket.onclose = () => {
    socket = null;
    if (ended) return;
    // Back to the same desk within its grace; it sends the whole screen again.
    status.textContent = '连接中断，正在重新连接…';
    setTimeout(connect, Math.min(5000, 250 * 2 ** retries++));
  };
}

function download(name) {
  const a = document.createElement('a');
  a.href = '/files/' + encodeURIComponent(name);
  a.download = name;
  document.body.appendChild(a);
  a.click();
  a.remove();
}

async function refreshFiles() {
  const r = await fetch('/files');
  if (!r.ok) return;
  const names = await r.json();
  const box = document.getElementById('files');
  box.textContent = '';
  for (const name of names) {
    const a = document.createElement('a');
    a.href = '/files/' + encodeURIComponent(name);
    a.download = name;
    a.textContent = name;
    box.appendChild(a);
  }
}

function keyCode(e) {
  if (KEYS[e.key] !== undefined && !(e.key.startsWith('F') && (e.ctrlKey || e.altKey))) return KEYS[e.key];
  // Ctrl+letter is the control character, as on a PC keyboard; with Alt it is none.
  if (e.ctrlKey && !e.altKey && /^[a-zA-Z]$/.test(e.key)) return e.key.toLowerCase().charCodeAt(0) - 96;
  return 0;
}

// Browsers let a page sound only after a person did something on it.
function startAudio() {
  if (!audio) { try { audio = new AudioContext(); } catch (err) { audio = null; } }
}

function onKeyDown(e) {
  if (e.isComposing || e.keyCode === 229) return;  // the input method has it
  startAudio();
  if (e.key === 'F11') { e.preventDefault(); document.getElementById('screen-box').requestFullscreen?.(); return; }
  if (e.key === 'F12') {
    e.preventDefault();
    const a = document.createElement('a');
    a.href = screen.toDataURL('image/png');
    a.download = 'screenshot.png';
    a.click();
    return;
  }
  const code = keyCode(e);
  if (code) { e.preventDefault(); sendKey(code); return; }
  if (e.key.length === 1 && !e.ctrlKey && !e.altKey && !e.metaKey) {
    e.preventDefault();
    sendText(e.key);
  } else if (e.ctrlKey || e.altKey) {
    e.preventDefault();  // no browser shortcut while the desk has the keys
  }
}

typing.addEventListener('keydown', onKeyDown);
typing.addEventListener('compositionend', (e) => { sendText(e.data); typing.value = ''; });
typing.addEventListener('input', (e) => {
  if (e.isComposing) return;
  if (e.inputType === 'insertText' || e.inputType === 'insertFromPaste') sendText(typing.value);
  typing.value = '';
});
document.getElementById('screen-box').addEventListener('mousedown', () => setTimeout(() => typing.focus(), 0));

for (const [label, key] of TABLET_KEYS) {
  const button = document.createElement('button');
  button.textContent = label;
  button.type = 'button';
  button.addEventListener('click', () => { startAudio(); sendKey(KEYS[key]); typing.focus(); });
  document.getElementById('keys').appendChild(button);
}

function openDesk() {
  document.getElementById('login').style.display = 'none';
  document.getElementById('desk').style.display = 'block';
  fitScale();
  connect();
  typing.focus();
  setInterval(refreshFiles, 5000);
}

window.addEventListener('resize', fitScale);
window.addEventListener('pagehide', () => { if (socket) socket.send('end'); });

document.getElementById('login').addEventListener('submit', async (e) => {
  e.preventDefault();
  const button = document.getElementById('login-button');
  const error = document.getElementById('login-error');
  button.disabled = true;
  error.textContent = '';
  const body = new URLSearchParams({
    user: document.getElementById('user').value,
    password: document.getElementById('password').value,
  });
  try {
    const r = await fetch('/login', { method: 'POST', body, credentials: 'same-origin' });
    if (r.ok) { openDesk(); } else { error.textContent = await r.text(); }
  } catch (err) {
    error.textContent = '无法连接';
  }
  button.disabled = false;
});
