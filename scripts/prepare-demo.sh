#!/usr/bin/env bash
# First run for a new user: when the program has no boot.xml yet, makes a demo users database
# (embedded Firebird file) with one user and a boot.xml that points at it, and a small company
# database (SQLite) with the alias FIRMA_DEMO that reaches it through the SQLite ODBC driver.
# Prints "created" when it made them, so the caller can start the program in the schema-creating mode.
# Every built-in button and every picture of the popups and window bars gets a picture from the
# Adwaita icon theme (the table is demo-pictures.txt beside this script).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
exe_dir="$1"
boot="$exe_dir/boot.xml"

data_root="${XDG_DATA_HOME:-$HOME/.local/share}/tolvidar/TOLVIDAR"
db_dir="$data_root/BAZY"
db="$db_dir/USERS.GDB"
# A boot.xml of the user's is left alone; the demo's own, whose database was deleted, is made anew
# with the demo.
if [ -f "$boot" ]; then
  if [ -f "$db" ] || ! grep -qF "PATH_TO_USERS_LINUX=\"$db_dir\"" "$boot"; then
    exit 0
  fi
fi
company="$db_dir/FIRMA_DEMO.db"
here="$(cd "$(dirname "$0")" && pwd)"
mkdir -p "$db_dir"

if [ ! -f "$company" ]; then
  sqlite3 "$company" < "$here/demo-company.sql"
fi

if [ ! -f "$db" ]; then
  isql-fb -q <<SQL
CREATE DATABASE '$db' USER 'SYSDBA' DEFAULT CHARACTER SET WIN1250;
CREATE TABLE UZYTKOWNICY (
  KLUCZ INTEGER NOT NULL PRIMARY KEY,
  IDENTYFIKATOR VARCHAR(10),
  HASLO VARCHAR(10),
  PASS BLOB SUB_TYPE 1,
  DOSTEP_TOLVIDAR_BI_RAP INTEGER,
  DOSTEP_TOLVIDAR_BI_SZB INTEGER,
  DOSTEP_TOLVIDAR_BI_FRM INTEGER);
CREATE TABLE APP_IMAGE (
  KLUCZ INTEGER NOT NULL PRIMARY KEY,
  UZYTKOWNIK INTEGER,
  ITEM_CAPTION VARCHAR(100),
  APP_IMAGE BLOB SUB_TYPE 0 SEGMENT SIZE 4096,
  IMAGE_ID INTEGER,
  ITEM_IMAGE BLOB SUB_TYPE 0 SEGMENT SIZE 4096);
CREATE INDEX I_APP_IMAGE_UZYTKOWNIK ON APP_IMAGE (UZYTKOWNIK);
INSERT INTO UZYTKOWNICY (KLUCZ, IDENTYFIKATOR, HASLO, PASS, DOSTEP_TOLVIDAR_BI_RAP, DOSTEP_TOLVIDAR_BI_SZB, DOSTEP_TOLVIDAR_BI_FRM)
  VALUES (1, 'DEMO', 'demo', NULL, 1, 1, 1);
COMMIT;
CREATE GENERATOR QRP_ODBC_ALIASES_GEN;
CREATE TABLE QRP_ODBC_ALIASES ( KLUCZ INTEGER,NAME VARCHAR(100) CHARACTER SET WIN1250,CONNSTR VARCHAR(1024) CHARACTER SET WIN1250,USERID VARCHAR(100) CHARACTER SET WIN1250,PASSWORD VARCHAR(100) CHARACTER SET WIN1250,PRIMARY KEY (KLUCZ));
COMMIT;
SET TERM ^ ;
CREATE TRIGGER QRP_ODBC_ALIASES_TRIG FOR QRP_ODBC_ALIASES ACTIVE BEFORE INSERT POSITION 0 AS BEGIN NEW.KLUCZ = GEN_ID(QRP_ODBC_ALIASES_GEN, 1); END^
SET TERM ; ^
COMMIT;
INSERT INTO QRP_ODBC_ALIASES (NAME, CONNSTR)
  VALUES ('FIRMA_DEMO', 'Driver=SQLite3;Database=${company//\'/\'\'};Persist Security Info=True');
COMMIT;
SQL
  # The item registry as the program creates it in its schema-creating start (-u), which then
  # writes the built-in items into these rows and keeps their pictures.
  pictures="$(mktemp)"
  trap 'rm -f "$pictures"' EXIT
  cat > "$pictures" <<SQL
CONNECT '$db' USER 'SYSDBA';
CREATE GENERATOR QRP_GUI_IMAGE_GEN;
CREATE TABLE QRP_GUI_IMAGE ( KLUCZ INTEGER,UZYTKOWNIK INTEGER,SECTION_ID INTEGER,ITEM_TAG INTEGER,ITEM_CAPTION VARCHAR(100) CHARACTER SET WIN1250,ITEM_HINT VARCHAR(500) CHARACTER SET WIN1250,ITEM_ACTION VARCHAR(100) CHARACTER SET WIN1250,ITEM_HOT_KEY VARCHAR(100) CHARACTER SET WIN1250,ITEM_IMAGE BLOB SUB_TYPE 0 SEGMENT SIZE 4096,ITEM_SECTION VARCHAR(100) CHARACTER SET WIN1250,ITEM_SECTION_ID INTEGER,ITEM_VISIBLE SMALLINT,PRIMARY KEY (KLUCZ));
SET TERM ^ ;
CREATE TRIGGER QRP_GUI_IMAGE_TRIG FOR QRP_GUI_IMAGE ACTIVE BEFORE INSERT POSITION 0 AS BEGIN NEW.KLUCZ = GEN_ID(QRP_GUI_IMAGE_GEN, 1); END ^
SET TERM ; ^
CREATE INDEX I_QRP_GUI_IMAGE_UZYTKOWNIK ON QRP_GUI_IMAGE (UZYTKOWNIK);
COMMIT;
SQL
  key=0
  while read -r kind id icon; do
    case "$kind" in item|image) ;; *) continue ;; esac
    file="$(find /usr/share/icons/Adwaita/48x48 -name "$icon.png" -print -quit)"
    if [ -z "$file" ]; then
      echo "The icon $icon (demo-pictures.txt) is not installed: install adwaita-icon-theme." >&2
      exit 1
    fi
    hex="$(od -An -v -tx1 "$file" | tr -d ' \n')"
    if [ "$kind" = item ]; then
      echo "INSERT INTO QRP_GUI_IMAGE (ITEM_TAG, ITEM_IMAGE) VALUES ($id, x'$hex');" >> "$pictures"
    else
      key=$((key + 1))
      echo "INSERT INTO APP_IMAGE (KLUCZ, ITEM_CAPTION, IMAGE_ID, ITEM_IMAGE) VALUES ($key, '$icon', $id, x'$hex');" >> "$pictures"
    fi
  done < "$here/demo-pictures.txt"
  echo "COMMIT;" >> "$pictures"
  isql-fb -q -bail -i "$pictures" > /dev/null
fi

cat > "$boot" <<XML
<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<DATAPACKET Version="2.0"><METADATA><FIELDS><FIELD attrname="SERVER_WINDOWS_ON" fieldtype="i2"/><FIELD attrname="SERVER_LINUX_ON" fieldtype="i2"/><FIELD attrname="SERVER_TYPE" fieldtype="string" WIDTH="20"/><FIELD attrname="APP_FOLDER" fieldtype="string" WIDTH="500"/><FIELD attrname="CURRENT_DATABASE_NAME" fieldtype="string" WIDTH="500"/><FIELD attrname="PATH_TO_BACKUP" fieldtype="string" WIDTH="500"/><FIELD attrname="UNC_PATH_TO_USERS" fieldtype="string" WIDTH="500"/><FIELD attrname="PATH_TO_USERS_WINDOWS" fieldtype="string" WIDTH="500"/><FIELD attrname="PATH_TO_USERS_LINUX" fieldtype="string" WIDTH="500"/><FIELD attrname="PATH_TO_TOLVIDAR_BI" fieldtype="string" WIDTH="500"/><FIELD attrname="PATH_TO_FINANSE" fieldtype="string" WIDTH="500"/><FIELD attrname="PATH_TO_KADRY" fieldtype="string" WIDTH="500"/><FIELD attrname="PATH_TO_MAGAZYN" fieldtype="string" WIDTH="500"/><FIELD attrname="PATH_TO_ARCHIWUM" fieldtype="string" WIDTH="500"/><FIELD attrname="PATH_TO_FIREBIRD_GBAK" fieldtype="string" WIDTH="500"/></FIELDS><PARAMS/></METADATA><ROWDATA><ROW SERVER_WINDOWS_ON="0" SERVER_LINUX_ON="1" SERVER_TYPE="Embedded" UNC_PATH_TO_USERS="$data_root" PATH_TO_USERS_LINUX="$db_dir"/></ROWDATA></DATAPACKET>
XML
echo created
