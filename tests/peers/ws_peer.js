// A WebSocket peer on the published `ws` package, for the network tests and benchmarks.
//
//   node ws_peer.js [--tls CERT KEY] [--hub NAME] [--cookie VALUE] [--api-key VALUE]
//                   [--tid MIN MAX] [--token TEXT] [--negotiate ok|empty|garbage|notoken|fail]
//
// Prints "listening PORT" first, then one line per thing worth telling the test:
//   "problem TEXT"     a request broke what the peer checks (the test fails on any)
//   "negotiate-ok"     a negotiation passed the checks;  "connect-ok" a hub handshake did
//   "invoke TEXT"      a hub invocation as received;      "received TEXT" any other text message
//   "closed CODE"      a client closed with this code;    "pong TEXT" a pong came back
//
// Plain WebSocket behaviours, by path:
//   /echo  sends every message back as it came     /cookie  tells the Cookie header, then echoes
//   /fragmented  a text and a binary message in fragments, a ping between the fragments
//   /binary  the bytes 0..255                      /big  1 MiB of text, then 1 MiB binary
//   /close/CODE  "closing", then a close frame     /drop  "dropping", then the TCP connection ends
//   /refuse  answers the handshake with 403        /silent  never answers the handshake
//   /ping  pings, reports the pong and sends "pong:PAYLOAD"
//   /burst?count=N  N texts of many sizes in one write, a fragmented text and two pings among
//                   them, then "done"; message i is "i:" then letters (burstText), pongs reported
//   /trickle?size=B&pieces=P  one text of B letters written in P pieces a few ms apart, then "done"
//   /flood?count=N&size=B  N text messages of B bytes, as fast as the socket takes them
//   /split?count=N&size=B  one JSON text of about B bytes cut into N text messages
//
// The hub (any path ending in /negotiate over HTTP, then /connect): checks the negotiation's
// header lines (the content-type line, the API-key line when --api-key is given, the cookie line,
// nothing else but Host and Accept), the connect query (transport, the token handed out,
// connectionData naming --hub, tid within --tid) and the handshake's cookie. It answers every
// invocation with {"I":"n"}, except "Script", whose first argument makes it act (see script();
// "split:NxB" and "flood:NxB" do what the paths of the same names do; "unclosed:N" sends N MiB of
// a string that never closes).
'use strict';

const fs = require('fs');
const http = require('http');
const net = require('net');
const tls = require('tls');
const { WebSocketServer, Sender } = require('ws');

// ---- Options ----------------------------------------------------------------------------------------

const options = {
    tls: null,
    hub: 'gamehub',
    cookie: null,
    apiKey: null,
    tid: [0, 10],
    token: 'tok/en+1==',
    negotiate: 'ok',
};
for (let i = 2; i < process.argv.length; ++i) {
    const arg = process.argv[i];
    if (arg === '--tls') options.tls = { cert: fs.readFileSync(process.argv[++i]), key: fs.readFileSync(process.argv[++i]) };
    else if (arg === '--hub') options.hub = process.argv[++i];
    else if (arg === '--cookie') options.cookie = process.argv[++i];
    else if (arg === '--api-key') options.apiKey = process.argv[++i];
    else if (arg === '--tid') options.tid = [Number(process.argv[++i]), Number(process.argv[++i])];
    else if (arg === '--token') options.token = process.argv[++i];
    else if (arg === '--negotiate') options.negotiate = process.argv[++i];
    else throw new Error('unknown option ' + arg);
}

const say = (line) => process.stdout.write(line + '\n');
const problem = (text) => say('problem ' + text);

// ---- Raw request heads ------------------------------------------------------------------------------
// Node's parser trims header values; the checks need the bytes as sent, so each connection's first
// head is kept before the HTTP server sees the connection. Every reply closes its connection, so
// every request is the first of its own.

const server = http.createServer(onRequest);
const wss = new WebSocketServer({ noServer: true, perMessageDeflate: false, maxPayload: 64 * 1024 * 1024 });
server.on('upgrade', onUpgrade);

function adopt(socket) {
    let head = Buffer.alloc(0);
    const onData = (chunk) => {
        head = Buffer.concat([head, chunk]);
        const end = head.indexOf('\r\n\r\n');
        if (end < 0 && head.length < 65536) return;
        socket.removeListener('data', onData);
        socket.pause();
        socket.rawHead = head.subarray(0, end < 0 ? head.length : end + 4).toString('latin1');
        socket.unshift(head);
        server.emit('connection', socket);
        socket.resume();
    };
    socket.on('data', onData);
    socket.on('error', () => {});
}

function headerLines(rawHead) {
    return rawHead.split('\r\n').slice(1).filter((line) => line.length > 0);
}

const front = options.tls ? tls.createServer(options.tls, adopt) : net.createServer(adopt);
front.listen(0, '127.0.0.1', () => say('listening ' + front.address().port));
process.on('SIGTERM', () => process.exit(0));

// ---- The hub's negotiation -------------------------------------------------------------------------------

function onRequest(req, res) {
    res.setHeader('Connection', 'close');
    const path = req.url.split('?')[0];
    if (!path.endsWith('/negotiate')) {
        res.statusCode = 404;
        return res.end();
    }
    const expected = ['Content-Type: application/json; charset=UTF-8'];
    if (options.apiKey !== null) expected.push('X-Qorv-API-Key:' + options.apiKey);
    expected.push('Cookie: ' + (options.cookie ?? ''));
    const lines = headerLines(req.socket.rawHead).filter((l) => !/^(Host|Accept):/i.test(l));
    if (req.method !== 'GET') problem('negotiate method ' + req.method);
    if (JSON.stringify(lines) !== JSON.stringify(expected))
        problem('negotiate lines ' + JSON.stringify(lines) + ' expected ' + JSON.stringify(expected));
    else say('negotiate-ok');

    const replies = {
        ok: JSON.stringify({ Url: '/signalr', ConnectionToken: options.token, ConnectionId: 'c-1', ProtocolVersion: '1.5' }),
        empty: '',
        garbage: '{"ConnectionToken":',
        notoken: JSON.stringify({ ConnectionId: 'c-1', ConnectionToken: 7 }),
        fail: JSON.stringify({ ConnectionToken: options.token }),
    };
    res.statusCode = options.negotiate === 'fail' ? 500 : 200;
    res.setHeader('Content-Type', 'application/json');
    res.end(replies[options.negotiate]);
}

// ---- Upgrades --------------------------------------------------------------------------------------------

function refuse(socket, status) {
    socket.end(`HTTP/1.1 ${status}\r\nContent-Length: 0\r\nConnection: close\r\n\r\n`);
}

function rawCookie(rawHead) {
    const line = headerLines(rawHead).find((l) => /^Cookie:/i.test(l));
    return line === undefined ? null : line.slice('Cookie:'.length);
}

function onUpgrade(req, socket, head) {
    const url = new URL(req.url, 'http://peer');
    const path = url.pathname;
    if (path === '/refuse') return refuse(socket, '403 Forbidden');
    if (path === '/silent') return;
    if (path.endsWith('/connect')) {
        if (!checkConnect(req.url, socket.rawHead)) return refuse(socket, '400 Bad Request');
        say('connect-ok');
    }
    wss.handleUpgrade(req, socket, head, (ws) => {
        ws.on('close', (code) => say('closed ' + code));
        ws.on('error', () => {});
        if (path.endsWith('/connect')) return playHub(ws);
        behave(ws, path, url.searchParams, socket.rawHead);
    });
}

// The query exactly as the client sent it, without the URL parser's decoding rules.
function checkConnect(target, rawHead) {
    const query = target.slice(target.indexOf('?') + 1);
    const fields = new Map(query.split('&').map((pair) => {
        const at = pair.indexOf('=');
        return [pair.slice(0, at), pair.slice(at + 1)];
    }));
    let ok = true;
    const fail = (text) => {
        problem(text);
        ok = false;
    };
    const keys = [...fields.keys()].join(',');
    if (keys !== 'transport,connectionToken,connectionData,tid') fail('connect query fields ' + keys);
    if (fields.get('transport') !== 'webSockets') fail('transport ' + fields.get('transport'));
    const token = fields.get('connectionToken') ?? '';
    if (!/^[A-Za-z0-9._~%-]*$/.test(token) || decodeURIComponent(token) !== options.token)
        fail('token ' + token);
    if (fields.get('connectionData') !== `[{"name":"${options.hub}"}]`) fail('connectionData ' + fields.get('connectionData'));
    const tid = fields.get('tid') ?? '';
    if (!/^[0-9]+$/.test(tid) || Number(tid) < options.tid[0] || Number(tid) > options.tid[1]) fail('tid ' + tid);
    else say('tid ' + tid);
    const cookie = rawCookie(rawHead);
    const trimmed = (options.cookie ?? '').trim();
    const expectedCookie = trimmed === '' ? null : ' ' + trimmed;
    if (cookie !== expectedCookie) fail('handshake cookie ' + JSON.stringify(cookie));
    return ok;
}

// ---- Plain behaviours --------------------------------------------------------------------------------------

function pattern(size, offset) {
    const text = Buffer.alloc(size);
    for (let i = 0; i < size; ++i) text[i] = 0x61 + ((i + offset) % 26);
    return text;
}

function behave(ws, path, query, rawHead) {
    const echo = () =>
        ws.on('message', (data, isBinary) => {
            if (!isBinary) say('received ' + String(data));
            ws.send(data, { binary: isBinary });
        });
    if (path === '/echo') return echo();
    if (path === '/cookie') {
        ws.send(JSON.stringify({ cookie: rawCookie(rawHead) }));
        return echo();
    }
    if (path === '/fragmented') {
        ws.send('frag', { fin: false });
        ws.ping('between');
        ws.send('men', { fin: false });
        ws.send('ted', { fin: true });
        ws.send(Buffer.from([0, 1, 2]), { binary: true, fin: false });
        ws.send(Buffer.from([3, 255]), { binary: true, fin: true });
        return echo();
    }
    if (path === '/binary') {
        ws.send(Buffer.from([...Array(256).keys()]), { binary: true });
        return echo();
    }
    if (path === '/big') {
        ws.send(pattern(1 << 20, 0).toString('latin1'));
        ws.send(pattern(1 << 20, 1), { binary: true });
        return echo();
    }
    if (path.startsWith('/close/')) {
        ws.send('closing');
        return ws.close(Number(path.slice('/close/'.length)), 'bye');
    }
    if (path === '/drop') {
        ws.send('dropping', () => ws.terminate());
        return;
    }
    if (path === '/ping') {
        ws.on('pong', (payload) => {
            say('pong ' + String(payload));
            ws.send('pong:' + String(payload));
        });
        ws.ping('are you there');
        return echo();
    }
    if (path === '/burst') return burst(ws, Number(query.get('count')));
    if (path === '/trickle') return trickle(ws, Number(query.get('size')), Number(query.get('pieces')));
    if (path === '/flood') return flood(ws, Number(query.get('count')), Number(query.get('size') || 200));
    if (path === '/split') return split(ws, Number(query.get('count')), Number(query.get('size')));
    ws.close(4404, 'no such behaviour');
}

// A hub message of `size` bytes, as the game server sends them.
function hubMessage(size, n) {
    const start = `{"C":"d-${n},0|B,1","M":[{"H":"${options.hub}","M":"updateJackpot","A":[{"RoomID":1,"Value":123456789,"Pad":"`;
    const end = '"}]}]}';
    return start + 'x'.repeat(Math.max(0, size - start.length - end.length)) + end;
}

// Frames built once and written raw, so that the peer outruns any client it serves.
function flood(ws, count, size) {
    const perChunk = 512;
    const frames = [];
    for (let i = 0; i < perChunk; ++i)
        frames.push(...Sender.frame(Buffer.from(hubMessage(size, i)), { fin: true, opcode: 1, mask: false, readOnly: true, rsv1: false }));
    const chunk = Buffer.concat(frames);
    const socket = ws._socket;
    let sent = 0;
    const pump = () => {
        while (sent < count) {
            const n = Math.min(perChunk, count - sent);
            const piece = n === perChunk ? chunk : chunk.subarray(0, (chunk.length / perChunk) * n);
            sent += n;
            if (!socket.write(piece)) return socket.once('drain', pump);
        }
    };
    pump();
}

function rawFrame(data, opcode, fin) {
    return Buffer.concat(Sender.frame(Buffer.from(data), { fin, opcode, mask: false, readOnly: true, rsv1: false }));
}

// Sizes across every length encoding and around the client's buffers (1661 and 65536 bytes).
const burstSizes = [3, 1, 125, 126, 127, 200, 1660, 1661, 1662, 4000, 65535, 65536, 70000, 17, 300];

function burstText(i) {
    const size = burstSizes[i % burstSizes.length];
    return (i + ':' + pattern(size, i).toString('latin1')).slice(0, Math.max(size, String(i).length + 1));
}

function burst(ws, count) {
    ws.on('pong', (payload) => say('pong ' + String(payload)));
    const frames = [];
    for (let i = 0; i < count; ++i) {
        if (i === Math.floor(count / 3)) frames.push(rawFrame('first', 9, true));
        if (i === Math.floor((2 * count) / 3)) {
            // Message i in three fragments, a ping between the first two.
            const text = burstText(i);
            const third = Math.ceil(text.length / 3);
            frames.push(rawFrame(text.slice(0, third), 1, false), rawFrame('second', 9, true),
                        rawFrame(text.slice(third, 2 * third), 0, false), rawFrame(text.slice(2 * third), 0, true));
            continue;
        }
        frames.push(rawFrame(burstText(i), 1, true));
    }
    frames.push(rawFrame('done', 1, true));
    ws._socket.write(Buffer.concat(frames));
}

function trickle(ws, size, pieces) {
    const bytes = Buffer.concat([rawFrame(pattern(size, 0), 1, true), rawFrame('done', 1, true)]);
    const step = Math.ceil(bytes.length / pieces);
    let at = 0;
    const next = () => {
        ws._socket.write(bytes.subarray(at, at + step));
        at += step;
        if (at < bytes.length) setTimeout(next, 2);
    };
    next();
}

// One JSON text (an object of many small records, braces inside strings too) in `count` messages,
// framed once for each count and size so that a benchmark repeating it times the client, not this.
const splitTexts = new Map();
function split(ws, count, size) {
    const key = count + 'x' + size;
    if (!splitTexts.has(key)) {
        const records = [];
        let length = 2;
        for (let i = 0; length < size; ++i) {
            const record = JSON.stringify({ id: i, name: `p{${i}}`, chips: i * 1000 });
            records.push(record);
            length += record.length + 1;
        }
        const text = `{"C":"B,0","M":[${records.join(',')}]}`;
        const step = Math.ceil(text.length / count);
        const frames = [];
        for (let i = 0; i < count; ++i) {
            const piece = Buffer.from(text.slice(i * step, (i + 1) * step));
            frames.push(...Sender.frame(piece, { fin: true, opcode: 1, mask: false, readOnly: true, rsv1: false }));
        }
        splitTexts.set(key, Buffer.concat(frames));
    }
    ws._socket.write(splitTexts.get(key));  // the frames ready made, in one write
}

// ---- The hub -------------------------------------------------------------------------------------------

function invocation(method, args) {
    return JSON.stringify({ C: 'd-7,1', M: [{ H: options.hub, M: method, A: args }] });
}

function playHub(ws) {
    ws.on('message', (data, isBinary) => {
        if (isBinary) return problem('binary message from the client');
        const text = String(data);
        say('invoke ' + text);
        let call;
        try {
            call = JSON.parse(text);
        } catch {
            return problem('invocation is not JSON: ' + text);
        }
        if (call.M === 'Script') return script(ws, String(call.A[0]), call);
        ws.send(JSON.stringify({ I: String(call.I) }));
    });
}

// What the hub does on "Script": the frames of each scenario go out as listed.
function script(ws, scenario, call) {
    const frames = {
        // One message in three frames.
        split: ['{"C":"d-1","M":[{"H":"' + options.hub + '",', '"M":"resultSpin","A":[{"Win":', '100}]}]}'],
        // Two messages in one frame.
        twoInOne: ['{"C":"a","M":[]}{"C":"b","M":[]}'],
        keepAlive: ['{}'],
        // Two chat texts, one holding "{" and the next "}": two messages, whatever braces they quote.
        brace: [invocation('newMessage', ['a{b']), invocation('newMessage', ['c}'])],
        invoke: [invocation('joinRoom', [{ RoomID: 2, Players: [1, 2] }])],
        reply: [JSON.stringify({ I: String(call.I), R: { Balance: 5000 } })],
        binary: [Buffer.from('{"binary":true}')],
        // Two texts run together, which no JSON reader takes, then a message of its own.
        glued: ['{"C":"a","M":[]}{"C":"b","M":[]}', invocation('after', ['glued'])],
    }[scenario];
    if (frames) {
        for (const frame of frames) ws.send(frame, { binary: Buffer.isBuffer(frame) });
        return;
    }
    if (scenario.startsWith('close:')) return ws.close(Number(scenario.slice(6)), 'hub closes');
    if (scenario === 'drop') return ws.terminate();
    if (scenario.startsWith('flood:')) {
        const [count, size] = scenario.slice(6).split('x').map(Number);
        return flood(ws, count, size);
    }
    // A message whose string never closes, in N frames of 1 MiB, then a message of its own.
    if (scenario.startsWith('unclosed:')) {
        ws.send('{"C":"');
        for (let i = 0; i < Number(scenario.slice(9)); ++i) ws.send('x'.repeat(1 << 20));
        return ws.send(invocation('after', ['unclosed']));
    }
    if (scenario.startsWith('split:')) {
        const [count, size] = scenario.slice(6).split('x').map(Number);
        return split(ws, count, size);
    }
    problem('unknown scenario ' + scenario);
}
