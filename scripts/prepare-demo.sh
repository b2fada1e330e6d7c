#!/usr/bin/env bash
# First run for a new user: when the program has no boot.xml yet, makes a demo users database
# (embedded Firebird file) with one user and a boot.xml that points at it.
# Prints "created" when it made them, so the caller can start the program in the schema-creating mode.
set -euo pipefail
exe_dir="$1"
boot="$exe_dir/boot.xml"
[ -f "$boot" ] && exit 0

data_root="${XDG_DATA_HOME:-$HOME/.local/share}/tolvidar/TOLVIDAR"
db_dir="$data_root/BAZY"
db="$db_dir/USERS.GDB"
mkdir -p "$db_dir"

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
  APP_IMAGE BLOB SUB_TYPE 0 SEGMENT SIZE 4096);
CREATE INDEX I_APP_IMAGE_UZYTKOWNIK ON APP_IMAGE (UZYTKOWNIK);
INSERT INTO UZYTKOWNICY (KLUCZ, IDENTYFIKATOR, HASLO, PASS, DOSTEP_TOLVIDAR_BI_RAP, DOSTEP_TOLVIDAR_BI_SZB, DOSTEP_TOLVIDAR_BI_FRM)
  VALUES (1, 'DEMO', 'demo', NULL, 1, 1, 1);
COMMIT;
SQL
fi

cat > "$boot" <<XML
<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<DATAPACKET Version="2.0"><METADATA><FIELDS><FIELD attrname="SERVER_WINDOWS_ON" fieldtype="i2"/><FIELD attrname="SERVER_LINUX_ON" fieldtype="i2"/><FIELD attrname="SERVER_TYPE" fieldtype="string" WIDTH="20"/><FIELD attrname="APP_FOLDER" fieldtype="string" WIDTH="500"/><FIELD attrname="CURRENT_DATABASE_NAME" fieldtype="string" WIDTH="500"/><FIELD attrname="PATH_TO_BACKUP" fieldtype="string" WIDTH="500"/><FIELD attrname="UNC_PATH_TO_USERS" fieldtype="string" WIDTH="500"/><FIELD attrname="PATH_TO_USERS_WINDOWS" fieldtype="string" WIDTH="500"/><FIELD attrname="PATH_TO_USERS_LINUX" fieldtype="string" WIDTH="500"/><FIELD attrname="PATH_TO_TOLVIDAR_BI" fieldtype="string" WIDTH="500"/><FIELD attrname="PATH_TO_FINANSE" fieldtype="string" WIDTH="500"/><FIELD attrname="PATH_TO_KADRY" fieldtype="string" WIDTH="500"/><FIELD attrname="PATH_TO_MAGAZYN" fieldtype="string" WIDTH="500"/><FIELD attrname="PATH_TO_ARCHIWUM" fieldtype="string" WIDTH="500"/><FIELD attrname="PATH_TO_FIREBIRD_GBAK" fieldtype="string" WIDTH="500"/></FIELDS><PARAMS/></METADATA><ROWDATA><ROW SERVER_WINDOWS_ON="0" SERVER_LINUX_ON="1" SERVER_TYPE="Embedded" UNC_PATH_TO_USERS="$data_root" PATH_TO_USERS_LINUX="$db_dir"/></ROWDATA></DATAPACKET>
XML
echo created
