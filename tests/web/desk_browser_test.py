#!/usr/bin/python3
"""The web desk in a real browser: Debian's chromium headless, driven by Selenium.

Usage: desk_browser_test.py BIN_DIR. Ends with 77 (skipped) when chromium,
chromedriver or python3-selenium is missing.
"""
import base64
import http.client
import urllib.parse
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

BIN = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else ''
SKIP = 77
try:
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.action_chains import ActionChains
    from selenium.webdriver.common.by import By
    from selenium.webdriver.common.keys import Keys
except ImportError:
    print('skipped: python3-selenium is not installed')
    sys.exit(SKIP)

CHROMIUM = shutil.which('chromium') or shutil.which('chromium-browser')
DRIVER = shutil.which('chromedriver')
if not CHROMIUM or not DRIVER:
    print('skipped: chromium and chromium-driver are needed')
    sys.exit(SKIP)

DATE = '2026-12-22'  # the day the demo data's periods agree with
ADMIN, ADMIN_PASSWORD = '周国庆', 'stock-all-1'
VIEWER, VIEWER_PASSWORD = '陈美玲', 'look-only-2'
IDLE_SECONDS = 8
GRACE_SECONDS = 4

# Selenium's keys for the key codes of the key script.
SPECIAL = {8: Keys.BACKSPACE, 9: Keys.TAB, 13: Keys.ENTER, 27: Keys.ESCAPE,
           187: Keys.F1, 189: Keys.F3, 190: Keys.F4, 191: Keys.F5,
           199: Keys.HOME, 200: Keys.ARROW_UP, 201: Keys.PAGE_UP, 203: Keys.ARROW_LEFT,
           205: Keys.ARROW_RIGHT, 207: Keys.END, 208: Keys.ARROW_DOWN, 209: Keys.PAGE_DOWN,
           210: Keys.INSERT, 211: Keys.DELETE}


def run(*args, **kw):
    return subprocess.run(list(args), check=True, capture_output=True, **kw)


def script_keys(path):
    """The key codes of a compiled key script, captions left out."""
    with open(path, 'rb') as f:
        data = f.read()[:2047]
    keys, i = [], 0
    while i + 1 < len(data):
        if data[i] == 0x9E:
            i += 2
            while i < len(data) and data[i] != 0x9F:
                i += 1
            # The caption's own key (0x9F ...) is no key a person types.
            i += 3 if i + 1 < len(data) and data[i + 1] == 0x0A else 2
            continue
        lo, hi = data[i], data[i + 1]
        i += 2
        if hi == 0x0A and i < len(data):
            hi = data[i]
            i += 1
        if lo == 0 and hi == 0:
            break
        keys.append(lo | hi << 8)
    return keys


class WebDesk(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix='storedoc-web-test-')
        cls.inst = os.path.join(cls.tmp, 'inst')
        run(os.path.join(BIN, 'storedoc-install'), cls.inst, '--tour', 'menus')
        for user, password in ((ADMIN, ADMIN_PASSWORD), (VIEWER, VIEWER_PASSWORD)):
            run(os.path.join(BIN, 'storedoc-web'), 'passwd', user, '--dir', cls.inst, input=(password + '\n').encode())
        work = os.path.join(cls.tmp, 'desks')
        os.mkdir(work)
        cls.log_path = os.path.join(cls.tmp, 'web.log')
        cls.log = open(cls.log_path, 'w')
        cls.web = subprocess.Popen([os.path.join(BIN, 'storedoc-web'), '--dir', cls.inst, '--listen', '127.0.0.1:0',
                                    '--date', DATE, '--work', work, '--idle', str(IDLE_SECONDS),
                                    '--grace', str(GRACE_SECONDS)], stderr=cls.log)
        deadline = time.time() + 10
        cls.url = None
        while time.time() < deadline and not cls.url:
            with open(cls.log_path) as f:
                m = re.search(r'listening on (http://\S+/)', f.read())
            cls.url = m.group(1) if m else None
            time.sleep(0.05)
        if not cls.url:
            raise RuntimeError('the web server did not start')
        cls.browsers = []

    @classmethod
    def tearDownClass(cls):
        cls.web.send_signal(signal.SIGTERM)
        try:
            cls.web.wait(20)
        except subprocess.TimeoutExpired:
            cls.web.kill()
            cls.web.wait()
        cls.log.close()
        shutil.rmtree(cls.tmp, ignore_errors=True)

    def tearDown(self):
        for b in self.browsers:
            b.quit()
        self.browsers = []

    # --- helpers ---

    def browser(self, url=None, flags=()):
        o = webdriver.ChromeOptions()
        o.binary_location = CHROMIUM
        for flag in ('--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
                     '--disable-background-networking', '--disable-component-update', '--disable-sync',
                     '--window-size=1400,1100', '--user-data-dir=' + tempfile.mkdtemp(dir=self.tmp)):
            o.add_argument(flag)
        for flag in flags:
            o.add_argument(flag)
        if os.geteuid() == 0:
            o.add_argument('--no-sandbox')
        b = webdriver.Chrome(service=Service(DRIVER), options=o)
        self.browsers.append(b)
        b.get(url or self.url)
        return b

    def try_login(self, b, user, password):
        b.find_element(By.ID, 'user').clear()
        b.find_element(By.ID, 'user').send_keys(user)
        b.find_element(By.ID, 'password').clear()
        b.find_element(By.ID, 'password').send_keys(password)
        start = time.time()
        b.find_element(By.ID, 'login-button').click()

        self.wait(lambda: b.find_element(By.ID, 'login-error').text
                  or b.find_element(By.ID, 'desk').is_displayed(), 90)
        return time.time() - start

    def login(self, user, password):
        b = self.browser()
        self.try_login(b, user, password)
        self.assertTrue(b.find_element(By.ID, 'desk').is_displayed())
        self.wait(lambda: b.execute_script('return deskPage.framesDrawn') > 0)
        return b

    def wait(self, condition, seconds=20):
        deadline = time.time() + seconds
        while time.time() < deadline:
            value = condition()
            if value:
                return value
            time.sleep(0.05)
        self.fail('waited in vain')

    def differing_pixels(self, b, png):
        with open(png, 'rb') as f:
            url = 'data:image/png;base64,' + base64.b64encode(f.read()).decode()
        return b.execute_async_script('deskPage.sameAs(arguments[0]).then(arguments[1])', url)

    def settle_on(self, b, png, seconds=20):
        """Waits until the canvas shows the image; the number of differing pixels at the end."""
        deadline = time.time() + seconds
        differ = self.differing_pixels(b, png)
        while differ and time.time() < deadline:
            time.sleep(0.1)
            differ = self.differing_pixels(b, png)
        return differ

    def type_codes(self, b, codes):
        box = b.find_element(By.ID, 'typing')
        for code in codes:
            if code in SPECIAL:
                box.send_keys(SPECIAL[code])
            elif 0x20 <= code < 0x7F:
                box.send_keys(chr(code))
            else:
                raise ValueError('no key for code %d' % code)

    def type_ime(self, b, text):
        """Text as an input method delivers it: a composition, then its end."""
        b.execute_cdp_cmd('Input.imeSetComposition', {'text': text, 'selectionStart': len(text),
                                                       'selectionEnd': len(text)})
        b.execute_cdp_cmd('Input.insertText', {'text': text})

    def headless_screens(self, name, keys_source, right='all'):
        """Per-key screenshots of a headless run of the same keys on a copy of the installation."""
        inst = os.path.join(self.tmp, 'headless-' + name)
        shutil.copytree(self.inst, inst)
        src = os.path.join(self.tmp, name + '.txt')
        with open(src, 'w') as f:
            f.write(keys_source)
        run(os.path.join(BIN, 'storedoc-keyscript'), 'compile', src, os.path.join(inst, 'STOREDOC.TUR'))
        shots = os.path.join(self.tmp, 'shots-' + name)
        subprocess.run([os.path.join(BIN, 'storedoc'), '--dir', inst, '--headless', '--virtual-clock', '--date', DATE,
                        '--stop-after-script', '--screenshots', shots, '--desk-right', right],
                       capture_output=True)
        return shots

    def desk_pids(self):
        out = subprocess.run(['pgrep', '-P', str(self.web.pid)], capture_output=True, text=True).stdout
        return {int(p) for p in out.split()}

    def files_of(self, b):
        return b.execute_async_script("fetch('/files').then(r => r.ok ? r.json() : []).then(arguments[0])")

    def fetch_status(self, b, name):
        return b.execute_async_script(
            "fetch('/files/' + encodeURIComponent(arguments[0])).then(r => r.text().then(t => [r.status, t]))"
            ".then(arguments[1])", name)

    # --- the tests ---

    def exported(self, table):
        """A table of the installation's DATA folder as the table tool exports it."""
        return run(os.path.join(BIN, 'storedoc-table'), 'export', os.path.join(self.inst, 'DATA', table),
                   text=True).stdout

    def assert_ledger_agrees(self):
        check = subprocess.run([os.path.join(BIN, 'storedoc-table'), 'check', self.inst, DATE], capture_output=True,
                               text=True)
        self.assertEqual(check.returncode, 0, check.stdout + check.stderr)

    def test_wrong_password_refused_and_slowed_right_one_opens_the_menus(self):
        b = self.browser()
        self.assertEqual(b.title, '青禾商务管理系统【库存管理子系统】')
        self.try_login(b, VIEWER, 'wrong')
        self.assertIn('错误', b.find_element(By.ID, 'login-error').text, b.execute_script(
            "return document.getElementById('user').value + '|' + document.getElementById('login-error').textContent"))
        slowed = self.try_login(b, VIEWER, 'wrong again')
        self.assertGreaterEqual(slowed, 0.9)
        self.assertFalse(b.find_element(By.ID, 'desk').is_displayed())
        self.try_login(b, VIEWER, VIEWER_PASSWORD)
        self.assertTrue(b.find_element(By.ID, 'desk').is_displayed())
        shots = self.headless_screens('start', "keys Esc\n")
        self.assertEqual(self.settle_on(b, os.path.join(shots, 'key-0000.png')), 0)

    def test_menus_tour_typed_into_the_page_equals_the_headless_screens(self):
        keys = script_keys(os.path.join(self.inst, 'STOREDOC.TUR'))
        self.assertEqual(keys[-1], ord('4'))  # the tour leaves at its end: stop before that
        keys = keys[:-1]
        b = self.login(ADMIN, ADMIN_PASSWORD)
        self.type_codes(b, keys)
        source = 'keys ' + ' '.join(
            ("'%s'" % chr(k)) if 0x20 <= k < 0x7F else {13: 'Enter', 27: 'Esc', 200: 'Up', 203: 'Left',
                                                        205: 'Right', 208: 'Down'}[k] for k in keys) + ' Esc Esc\n'
        shots = self.headless_screens('menus', source)
        self.assertEqual(self.settle_on(b, os.path.join(shots, 'key-%04d.png' % len(keys))), 0)

    def test_stock_in_note_with_chinese_through_the_input_method_is_stored(self):
        b = self.login(ADMIN, ADMIN_PASSWORD)
        box = b.find_element(By.ID, 'typing')
        box.send_keys('11')
        box.send_keys('RK269901', Keys.ARROW_DOWN, 'JD0007', Keys.ARROW_DOWN, '228', Keys.ARROW_DOWN, '10')
        for _ in range(6):
            box.send_keys(Keys.ARROW_DOWN)
        self.type_ime(b, '张三')
        box.send_keys(Keys.ESCAPE, 'y')
        table = os.path.join(self.inst, 'DATA', 'INCOSTOR')

        def stored():
            out = subprocess.run([os.path.join(BIN, 'storedoc-table'), 'export', table], capture_output=True,
                                 text=True).stdout
            return [line for line in out.splitlines() if line.startswith('RK269901')]
        rows = self.wait(stored)
        self.assertIn('张三', rows[0])
        self.assertIn('JD0007', rows[0])
        self.assert_ledger_agrees()

    def test_a_beep_of_the_program_reaches_the_page(self):
        b = self.login(ADMIN, ADMIN_PASSWORD)
        box = b.find_element(By.ID, 'typing')
        frames = lambda: b.execute_script('return deskPage.framesDrawn')
        at_menus = seen = frames()
        box.send_keys('11')

        def form_drawn():  # the note form is open once its frames have come and stopped
            nonlocal seen
            time.sleep(0.4)
            before, seen = seen, frames()
            return seen > at_menus and seen == before
        self.wait(form_drawn)
        self.assertEqual(b.execute_script('return deskPage.tonesStarted'), 0)
        box.send_keys(Keys.ARROW_UP)  # above the first field: the form beeps
        self.wait(lambda: b.execute_script('return deskPage.tonesStarted') == 1, 10)

    def test_a_query_user_cannot_open_the_note_entry(self):
        b = self.login(VIEWER, VIEWER_PASSWORD)
        b.find_element(By.ID, 'typing').send_keys('11')
        limited = self.headless_screens('query-right', "keys '1' '1' Esc\n", right='query')
        full = self.headless_screens('all-rights', "keys '1' '1' Esc\n", right='all')
        after = os.path.join(limited, 'key-0002.png')
        self.assertEqual(self.settle_on(b, after), 0)
        # With every right the same keys open the form: the screens differ.
        self.assertGreater(self.differing_pixels(b, os.path.join(full, 'key-0002.png')), 1000)

    def test_a_page_closed_mid_note_leaves_the_tables_whole(self):
        before = self.desk_pids()
        b = self.login(ADMIN, ADMIN_PASSWORD)
        pids = self.wait(lambda: self.desk_pids() - before)
        box = b.find_element(By.ID, 'typing')
        box.send_keys('11', 'RK269902', Keys.ARROW_DOWN, 'JD0004', Keys.ARROW_DOWN, '58', Keys.ARROW_DOWN, '7')
        time.sleep(0.5)
        b.quit()
        self.browsers.remove(b)
        self.wait(lambda: not (self.desk_pids() & pids), 15)
        out = self.exported('INCOSTOR')
        self.assertNotIn('RK269902', out)
        self.assert_ledger_agrees()

    def test_a_query_result_downloads_from_its_own_desk_only(self):
        b = self.login(VIEWER, VIEWER_PASSWORD)
        box = b.find_element(By.ID, 'typing')
        # The universal query of the stock without conditions, browsed, printed and left.
        box.send_keys('43', Keys.ESCAPE, Keys.ENTER, Keys.ARROW_DOWN, Keys.ENTER, Keys.ARROW_DOWN, Keys.ENTER)
        box.send_keys(*([Keys.ARROW_DOWN] * 5), Keys.ENTER, Keys.ESCAPE, Keys.ESCAPE)
        box.send_keys(Keys.ENTER, Keys.PAGE_DOWN, Keys.ESCAPE)
        box.send_keys(Keys.ARROW_DOWN, Keys.ENTER, Keys.ENTER, Keys.ENTER, Keys.ESCAPE)
        names = self.wait(lambda: [n for n in self.files_of(b) if n.startswith('query-')], 30)
        status, text = self.fetch_status(b, names[0])
        self.assertEqual(status, 200)
        self.assertIn('JD0007', text)
        # The printout as a PDF download of this desk.
        pdfs = self.wait(lambda: [n for n in self.files_of(b) if n.startswith('printout-')], 30)
        status, text = self.fetch_status(b, pdfs[0])
        self.assertEqual(status, 200)
        self.assertTrue(text.startswith('%PDF'), text[:80])
        other = self.login(ADMIN, ADMIN_PASSWORD)
        self.assertEqual(self.files_of(other), [])
        self.assertEqual(self.fetch_status(other, names[0])[0], 404)
        self.assertEqual(self.fetch_status(other, '../' + names[0])[0], 404)

    def test_two_browsers_at_once_get_their_own_query_results(self):
        def start_query(b):
            box = b.find_element(By.ID, 'typing')
            box.send_keys('43', Keys.ESCAPE, Keys.ENTER, Keys.ARROW_DOWN, Keys.ENTER, Keys.ARROW_DOWN, Keys.ENTER)
            box.send_keys(*([Keys.ARROW_DOWN] * 5), Keys.ENTER, Keys.ESCAPE, Keys.ESCAPE, Keys.ENTER, Keys.PAGE_DOWN)
            return box
        first, second = self.login(VIEWER, VIEWER_PASSWORD), self.login(ADMIN, ADMIN_PASSWORD)
        # The first browses its result while the second makes, browses and leaves its own.
        first_box = start_query(first)
        time.sleep(1)
        start_query(second).send_keys(Keys.ESCAPE, Keys.ESCAPE)
        second_names = self.wait(lambda: [n for n in self.files_of(second) if n.startswith('query-')], 30)
        first_box.send_keys(Keys.ESCAPE, Keys.ESCAPE)
        first_names = self.wait(lambda: [n for n in self.files_of(first) if n.startswith('query-')], 30)
        first_csv = self.fetch_status(first, first_names[0])[1]
        second_csv = self.fetch_status(second, second_names[0])[1]
        goods = self.exported('STORE').strip().splitlines()[1:]
        self.assertEqual(len(first_csv.strip().splitlines()), len(goods) + 1)
        self.assertEqual(first_csv, second_csv)

    def test_the_session_cookie_is_http_only_and_same_site_strict(self):
        b = self.login(VIEWER, VIEWER_PASSWORD)
        cookie = b.get_cookie('desk')
        self.assertTrue(cookie['httpOnly'])
        self.assertEqual(cookie['sameSite'], 'Strict')
        self.assertFalse(cookie['secure'])
        self.assertIsNone(b.execute_script("return document.cookie.match(/desk=/)"))

    def test_another_address_only_with_tls_which_gives_secure_cookies(self):
        refused = subprocess.run([os.path.join(BIN, 'storedoc-web'), '--dir', self.inst, '--listen', '0.0.0.0:0'],
                                 capture_output=True, text=True, timeout=30)
        self.assertEqual(refused.returncode, 2)
        self.assertIn('TLS', refused.stderr)
        key, cert = os.path.join(self.tmp, 'key.pem'), os.path.join(self.tmp, 'cert.pem')
        run('openssl', 'req', '-x509', '-newkey', 'rsa:2048', '-nodes', '-keyout', key, '-out', cert, '-days', '1',
            '-subj', '/CN=127.0.0.1')
        log_path = os.path.join(self.tmp, 'tls.log')
        with open(log_path, 'w') as log:
            web = subprocess.Popen([os.path.join(BIN, 'storedoc-web'), '--dir', self.inst, '--listen', '127.0.0.1:0',
                                    '--date', DATE, '--tls-cert', cert, '--tls-key', key], stderr=log)
        try:
            def address():
                with open(log_path) as f:
                    m = re.search(r'listening on (https://\S+/)', f.read())
                return m.group(1) if m else None
            url = self.wait(address, 10)
            b = self.browser(url, ['--ignore-certificate-errors'])
            self.try_login(b, VIEWER, VIEWER_PASSWORD)
            self.wait(lambda: b.execute_script('return deskPage.framesDrawn') > 0)
            cookie = b.get_cookie('desk')
            self.assertTrue(cookie['secure'])
            self.assertTrue(cookie['httpOnly'])
            shots = self.headless_screens('tls-start', "keys Esc\n")
            self.assertEqual(self.settle_on(b, os.path.join(shots, 'key-0000.png')), 0)
        finally:
            web.send_signal(signal.SIGTERM)
            web.wait(30)

    def test_the_websocket_and_the_login_check_the_origin(self):
        host = urllib.parse.urlparse(self.url).netloc
        own, foreign = 'http://' + host, 'http://evil.example'

        def post_login(origin):
            c = http.client.HTTPConnection(host, timeout=30)
            c.request('POST', '/login', urllib.parse.urlencode({'user': VIEWER, 'password': VIEWER_PASSWORD}),
                      {'Origin': origin, 'Content-Type': 'application/x-www-form-urlencoded'})
            r = c.getresponse()
            result = r.status, (r.getheader('Set-Cookie') or '').split(';')[0]
            c.close()
            return result

        def upgrade(origin, cookie):
            c = http.client.HTTPConnection(host, timeout=30)
            c.request('GET', '/desk', headers={'Origin': origin, 'Cookie': cookie, 'Connection': 'Upgrade',
                                               'Upgrade': 'websocket', 'Sec-WebSocket-Version': '13',
                                               'Sec-WebSocket-Key': 'dGhlIHNhbXBsZSBub25jZQ=='})
            status = c.getresponse().status
            c.close()
            return status
        self.assertEqual(post_login(foreign)[0], 403)
        status, cookie = post_login(own)
        self.assertEqual(status, 200)
        self.assertEqual(upgrade(foreign, cookie), 403)
        self.assertEqual(upgrade(own, 'desk=not-a-session'), 401)
        self.assertEqual(upgrade(own, cookie), 101)

    def test_an_idle_desk_ends_and_its_process_is_gone(self):
        before = self.desk_pids()
        b = self.login(VIEWER, VIEWER_PASSWORD)
        pids = self.wait(lambda: self.desk_pids() - before)
        self.wait(lambda: b.execute_script('return deskPage.ended()'), IDLE_SECONDS + 15)
        self.assertIn('idle', b.execute_script('return deskPage.status()'))
        self.wait(lambda: not (self.desk_pids() & pids), 15)

    def test_a_cut_connection_comes_back_to_the_same_screen(self):
        before = self.desk_pids()
        b = self.login(ADMIN, ADMIN_PASSWORD)
        pids = self.wait(lambda: self.desk_pids() - before)
        b.find_element(By.ID, 'typing').send_keys('4')
        shots = self.headless_screens('cut', "keys '4' Esc\n")
        opened = os.path.join(shots, 'key-0001.png')
        self.assertEqual(self.settle_on(b, opened), 0)
        drawn = b.execute_script('return deskPage.framesDrawn')
        # The canvas blanked and the connection cut: only the whole screen sent again can mend it.
        b.execute_script("document.getElementById('screen').getContext('2d').clearRect(0, 0, 640, 480);"
                         "deskPage.cut();")
        self.wait(lambda: b.execute_script('return deskPage.framesDrawn') > drawn)
        self.assertEqual(self.settle_on(b, opened), 0)
        self.assertEqual(self.desk_pids() - before, pids)


if __name__ == '__main__':
    unittest.main(argv=sys.argv[:1], verbosity=2)
